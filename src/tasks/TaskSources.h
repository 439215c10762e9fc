#pragma once

#include "tasks/TaskRecord.h"

#include <QList>
#include <QString>
#include <QStringList>

// Where task list files come from besides the add-files dialog: folders, drops and the command
// line, and what the user is told about files that could not be added.

// Whether the extension of `path` (from the last dot of its file name, dot included), lower-cased,
// is one of `extensions` (stored lower case). Only the name counts; the file need not exist.
bool IsSupportedFile(const QString& path, const QStringList& extensions);

// The supported files directly inside `folder`, names only, ordered by name without regard to
// letter case; hidden files and folders are left out.
QStringList SupportedFolderFiles(const QString& folder, const QStringList& extensions);

// Whether the first command-line argument names a list file (extension ".tmp", any letter case).
bool IsListFile(const QString& argument);

// The lines of the list file at `path`, each taken whole (line ends removed). Returns false with
// the reason in `error` when the file cannot be read.
bool ReadListFile(const QString& path, QStringList& lines, QString& error);

// The title and text of the one message that lists the files an add operation left out.
QString NotAddedTitle(qsizetype count);
QString NotAddedText(const QList<TNotAddedFile>& files);

// The title and text of the message about a list file that cannot be read.
QString UnreadableListFileTitle();
QString UnreadableListFileText(const QString& path, const QString& error);
