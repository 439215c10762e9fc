#include "prefs/Settings.h"

#include "app/Main.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

TSettingForm::TSettingForm(TMainForm* mainForm) : QDialog(nullptr), m_main(mainForm) {
    setObjectName(QStringLiteral("SettingForm"));
    FormCreate();
}

void TSettingForm::FormCreate() {
    edtOutputFile = new QLineEdit(this);
    edtTempDir = new QLineEdit(this);
    chkOpenDir = new QCheckBox(this);
    chkExit = new QCheckBox(this);
    chkTurnoff = new QCheckBox(this);
    rdbAsk = new QRadioButton(this);
    rdbOverWrite = new QRadioButton(this);
    rdbRename = new QRadioButton(this);
    rdbAsk->setChecked(true);
}

void TSettingForm::ReadPreferences() {}
void TSettingForm::WritePreferences() {}
void TSettingForm::LoadDefaults() {}
void TSettingForm::btnOKClick() {}
void TSettingForm::btnCancelClick() {}
void TSettingForm::btnDefaultClick() {}
void TSettingForm::SpeedButton1Click() {}
void TSettingForm::SpeedButton2Click() {}
void TSettingForm::showEvent(QShowEvent* event) { QDialog::showEvent(event); }
void TSettingForm::hideEvent(QHideEvent* event) { QDialog::hideEvent(event); }
void TSettingForm::FormShow() {}
void TSettingForm::FormClose() {}
