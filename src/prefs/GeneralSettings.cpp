#include "prefs/GeneralSettings.h"

#include "prefs/IniFile.h"
#include "prefs/Preferences.h"

#include <array>
#include <variant>

namespace {
// One key of the general settings with its defaults in section Main and section Default. Reading,
// writing and loading the defaults all walk this table, in its order.
struct SettingKey {
    QString key;
    std::variant<QString GeneralSettings::*, bool GeneralSettings::*> member;
    bool inDefaultSection;
    bool mainFlag;    // flag keys in Main
    bool defaultFlag; // flag keys in Default
};

// Built on first use: the key names of Preferences.h are themselves initialised at start-up.
const std::array<SettingKey, 8>& Keys() {
    static const std::array<SettingKey, 8> keys = {{
        {prefs::OutputFileKey, &GeneralSettings::outputFile, true, false, false},
        {QStringLiteral("Temp Dir"), &GeneralSettings::tempDir, false, false, false},
        {QStringLiteral("Auto Open Dir"), &GeneralSettings::openDir, true, true, false},
        {QStringLiteral("Auto Exit"), &GeneralSettings::exit, true, false, false},
        {QStringLiteral("Auto Turn Off"), &GeneralSettings::turnOff, true, false, false},
        {QStringLiteral("Ask"), &GeneralSettings::ask, true, true, true},
        {QStringLiteral("Overwrite"), &GeneralSettings::overwrite, true, false, false},
        {QStringLiteral("Rename"), &GeneralSettings::rename, true, false, false},
    }};
    return keys;
}

// Reads the keys of `section` into `settings`; keys the section never has keep their value.
void ReadSection(const QString& programFolder, const QString& section, GeneralSettings& settings) {
    const TIniFile ini(prefs::PreferencesPath(programFolder));
    const bool main = section == prefs::MainSection;
    for (const SettingKey& k : Keys()) {
        if (!main && !k.inDefaultSection)
            continue;
        if (const auto* text = std::get_if<QString GeneralSettings::*>(&k.member)) {
            const QString fallback =
                *text == &GeneralSettings::tempDir ? prefs::DefaultTempFolder(programFolder) : QString();
            settings.*(*text) = ini.ReadString(section, k.key, fallback);
        } else {
            const auto flag = std::get<bool GeneralSettings::*>(k.member);
            settings.*flag = ini.ReadBool(section, k.key, main ? k.mainFlag : k.defaultFlag);
        }
    }
}
} // namespace

namespace prefs {

GeneralSettings ReadGeneralSettings(const QString& programFolder) {
    GeneralSettings settings;
    ReadSection(programFolder, MainSection, settings);
    return settings;
}

GeneralSettings ReadDefaultSettings(const QString& programFolder, GeneralSettings settings) {
    ReadSection(programFolder, DefaultSection, settings);
    return settings;
}

void WriteGeneralSettings(const QString& programFolder, const GeneralSettings& settings) {
    TIniFile ini(PreferencesPath(programFolder));
    for (const SettingKey& k : Keys()) {
        if (const auto* text = std::get_if<QString GeneralSettings::*>(&k.member))
            ini.WriteString(MainSection, k.key, settings.*(*text));
        else
            ini.WriteBool(MainSection, k.key, settings.*std::get<bool GeneralSettings::*>(k.member));
    }
}

} // namespace prefs
