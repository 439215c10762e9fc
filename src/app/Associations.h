#pragma once

#include <QString>
#include <QStringList>

// Whether the desktop has a program for one of `mimeTypes`: an application entry (a .desktop file
// in one of `applicationDirs` or below, not marked Hidden) whose MimeType lists it. This is what the
// desktop's "open" looks for before it can show a file.
bool DesktopHasOpener(const QStringList& mimeTypes, const QStringList& applicationDirs);

// Whether the desktop has a program for the help file, a CHM file, in its own folders of application
// entries.
bool HelpViewerInstalled();

// Whether the desktop's "open" can start a program at all: xdg-open, which hands a file to the
// program of its type, is on the PATH.
bool DesktopLauncherInstalled();
