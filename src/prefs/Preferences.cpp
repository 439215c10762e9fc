#include "prefs/Preferences.h"

#include "base/ProgramInfo.h"
#include "prefs/IniFile.h"

namespace prefs {

QString PreferencesPath(const QString& programFolder) {
    return programFolder + QString::fromLatin1(PreferencesFileName);
}

QString DefaultTempFolder(const QString& programFolder) {
    return programFolder + QStringLiteral("temp/");
}

QString ReadVersionText(const QString& programFolder) {
    const TIniFile ini(PreferencesPath(programFolder));
    return ini.ReadString(MainSection, VersionKey, QString::fromLatin1(DefaultVersionText));
}

} // namespace prefs
