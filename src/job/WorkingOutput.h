#pragma once

#include <QString>

// The joining run writes under a hidden working name beside the output, and only a complete output is
// moved onto the output name. A failed or stopped join so never touches a file the user has there.

// Creates a new, empty working file in the output's folder, named after the output and ending with
// its extension (the encoder chooses the container by it), for example ".movie.tessaly-<pid>.avi".
// It never takes over an existing file. Returns its path, or an empty text with the reason in `error`.
QString CreateWorkingOutput(const QString& output, QString& error);

// Moves the finished working file onto `output` in one step: an existing file there is replaced
// whole, and keeps its permissions. False with the reason in `error`; the working file then stays.
bool CommitWorkingOutput(const QString& working, const QString& output, QString& error);
