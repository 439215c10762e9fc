#pragma once

#include <QString>

class QWidget;

// The modal folder chooser: lets the user pick one existing folder, with `title` shown above it.
// `folder` is the folder to preselect on entry (cleared when it names no folder) and the chosen
// folder on return after OK, without a trailing separator except for the root "/". Returns whether
// a folder was chosen.
bool SelectFolder(QWidget* owner, const QString& title, QString& folder);
