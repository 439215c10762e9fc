#pragma once

#include <QString>
#include <QStringList>

// `text` with the native separator appended unless it already ends with one. An empty text stays
// empty: it names no folder, and appending would turn it into the root.
QString WithTrailingBackslash(const QString& text);

// The characters before the last dot of `name` (empty when the dot comes first); the whole name
// when it has no dot.
QString NameWithoutExtension(const QString& name);

// The folder of `path`: everything before its last separator, the root "/" when that separator is
// the first character, and an empty text when there is none.
QString FolderPart(const QString& path);

// Everything after the last separator of `path` (the whole text when there is none).
QString FileNamePart(const QString& path);

// The extension of the file name part of `path`, from its last dot, the dot included; empty when
// the name has no dot.
QString ExtensionPart(const QString& path);

// True when the file or folder at `path` may be written: the user can, and it keeps at least one
// write bit. A file or folder the user made read-only is respected, also by a user (root) who could
// override the mark.
bool MayWrite(const QString& path);

// Names (without folder) of the plain, non-hidden files directly inside `folder` whose extension,
// lower-cased, equals `extension` lower-cased; ordered by name without regard to letter case.
QStringList ListFolderFiles(const QString& folder, const QString& extension);

// Names of the plain, non-hidden entries directly inside `folder` (no folders), ordered by name
// without regard to letter case.
QStringList ListPlainFiles(const QString& folder);
