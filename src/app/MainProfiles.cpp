#include "app/Main.h"

#include "base/ProgramInfo.h"
#include "prefs/IniFile.h"
#include "profiles/OptionBuilder.h"
#include "profiles/OutputSettings.h"

#include <QComboBox>
#include <QFileInfo>

QString TMainForm::ProfilesFolder() const {
    return ProgramFolder + QString::fromLatin1(ProfilesFolderName) + QLatin1Char('/');
}

QString TMainForm::ProfilePathOf(const QString& name) const {
    return ProfilesFolder() + name + QString::fromLatin1(ProfileExtension);
}

QString TMainForm::ProfilePath() const {
    return ProfilePathOf(cmbProfile->currentText());
}

void TMainForm::cmbProfileChange() {
    // Without a selection the name is empty, and the hidden file ".bpf" is no profile of the list.
    if (cmbProfile->currentIndex() < 0 || !opSettingForm)
        return;
    const QString path = ProfilePath();
    if (!QFileInfo(path).isFile())
        return;
    opSettingForm->LoadProfile(path);
    // A name typed in the save dialog gets the type of the profile that will write it.
    SaveDialog1.defaultSuffix = opSettingForm->OutputExtension.mid(1);
}

void TMainForm::bbtnSettingClick() {
    if (opSettingForm)
        opSettingForm->show();
}

QString TMainForm::BuildEncoderOptions(const QString& profilePath) const {
    const OutputSettingsState state = opSettingForm ? opSettingForm->Values() : OutputSettingsState();
    return BuildEncoderOptionText(state, TIniFile(profilePath));
}
