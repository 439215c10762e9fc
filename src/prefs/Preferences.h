#pragma once

#include <QString>

// Sections and keys of Preferences.ini, and where Tessaly keeps that file and its default temp folder,
// in one place for every reader and writer.
namespace prefs {

inline const QString MainSection = QStringLiteral("Main");
inline const QString DefaultSection = QStringLiteral("Default");

inline const QString VersionKey = QStringLiteral("Version");
inline const QString ProfileKey = QStringLiteral("Profile");
inline const QString OutputFileKey = QStringLiteral("Output File");

// The folders of a program folder's run: the settings file and the default temp folder (with a
// trailing separator). A program folder the user may write is a portable Tessaly that keeps both
// inside it; an install for every user (a folder the user may not write) keeps them per user, in
// the XDG folders.
struct Locations {
    QString preferencesFile;
    QString tempFolder;
    bool perUser = false;
};

// The rule itself: `configHome` and `cacheHome` are $XDG_CONFIG_HOME and $XDG_CACHE_HOME as set
// (a value that is not an absolute path counts as unset: ~/.config and ~/.cache are used then).
Locations LocationsFor(const QString& programFolder, bool programFolderWritable, const QString& configHome,
                       const QString& cacheHome, const QString& home);

// The settings file for `programFolder` now: program folder + "Preferences.ini" while the folder may
// be written, otherwise $XDG_CONFIG_HOME/Tessaly/Preferences.ini, whose folder is made when missing
// so that a write can create the file.
QString PreferencesPath(const QString& programFolder);

// The default temp folder for `programFolder` now: program folder + "temp/", or
// $XDG_CACHE_HOME/Tessaly/temp/ when the folder may not be written. Not created here.
QString DefaultTempFolder(const QString& programFolder);

// The user's own cache folder, with a trailing separator: $XDG_CACHE_HOME/Tessaly/ (~/.cache/Tessaly/
// when the variable is unset or not an absolute path), whatever the program folder. Not created here.
QString UserCacheFolder();

// The version text: Main/Version, "2.0" when missing.
QString ReadVersionText(const QString& programFolder);

} // namespace prefs
