#pragma once

#include <QString>

// Sections and keys of Preferences.ini in the program folder, in one place for every reader and
// writer.
namespace prefs {

inline const QString MainSection = QStringLiteral("Main");
inline const QString DefaultSection = QStringLiteral("Default");

inline const QString VersionKey = QStringLiteral("Version");
inline const QString ProfileKey = QStringLiteral("Profile");
inline const QString OutputFileKey = QStringLiteral("Output File");

// Program folder + "Preferences.ini".
QString PreferencesPath(const QString& programFolder);

// The temp folder when the Temp Dir names none that can be had: program folder + "temp/".
QString DefaultTempFolder(const QString& programFolder);

// The version text: Main/Version, "2.0" when missing.
QString ReadVersionText(const QString& programFolder);

} // namespace prefs
