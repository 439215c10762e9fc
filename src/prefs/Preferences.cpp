#include "prefs/Preferences.h"

#include "base/Paths.h"
#include "base/ProgramInfo.h"
#include "prefs/IniFile.h"

#include <QDir>
#include <QFileInfo>

namespace prefs {

namespace {
// An XDG base folder: the variable's value when it is an absolute path, else the fallback in home.
QString xdgFolder(const QString& value, const QString& home, const QString& fallback) {
    const QString base = QDir::isAbsolutePath(value) ? value : home + QLatin1Char('/') + fallback;
    return WithTrailingBackslash(QDir::cleanPath(base)) + QString::fromLatin1(ProductName) + QLatin1Char('/');
}

Locations current(const QString& programFolder) {
    return LocationsFor(programFolder, MayWrite(programFolder), qEnvironmentVariable("XDG_CONFIG_HOME"),
                        qEnvironmentVariable("XDG_CACHE_HOME"), QDir::homePath());
}
} // namespace

Locations LocationsFor(const QString& programFolder, bool programFolderWritable, const QString& configHome,
                       const QString& cacheHome, const QString& home) {
    const QString preferences = QString::fromLatin1(PreferencesFileName);
    const QString temp = QStringLiteral("temp/");
    if (programFolderWritable)
        return {programFolder + preferences, programFolder + temp, false};
    return {xdgFolder(configHome, home, QStringLiteral(".config")) + preferences,
            xdgFolder(cacheHome, home, QStringLiteral(".cache")) + temp, true};
}

QString PreferencesPath(const QString& programFolder) {
    const Locations locations = current(programFolder);
    // A folder that cannot be made shows when the file is written, as "Unable to write to" the file.
    if (locations.perUser)
        QDir().mkpath(QFileInfo(locations.preferencesFile).absolutePath());
    return locations.preferencesFile;
}

QString DefaultTempFolder(const QString& programFolder) {
    return current(programFolder).tempFolder;
}

QString UserCacheFolder() {
    return xdgFolder(qEnvironmentVariable("XDG_CACHE_HOME"), QDir::homePath(), QStringLiteral(".cache"));
}

QString ReadVersionText(const QString& programFolder) {
    const TIniFile ini(PreferencesPath(programFolder));
    return ini.ReadString(MainSection, VersionKey, QString::fromLatin1(DefaultVersionText));
}

} // namespace prefs
