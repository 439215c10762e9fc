#include "profiles/OutputSettings.h"

#include "app/Main.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

TopSettingForm::TopSettingForm(TMainForm* mainForm) : QDialog(nullptr), m_main(mainForm) {
    setObjectName(QStringLiteral("opSettingForm"));
    for (QComboBox** box : {&cmbVcodec, &cmbVbitrate, &cmbAspect, &cmbVideoSize, &cmbAcodec, &cmbAbitrate, &cmbEncodeTo,
                            &cmbQuality, &cmbBitrate, &cmbChannels, &cmbSrate})
        *box = new QComboBox(this);
    rdbSelectSize = new QRadioButton(this);
    rdbManualSize = new QRadioButton(this);
    rdbSelectSize->setChecked(true);
    edtWidth = new QLineEdit(this);
    edtHeight = new QLineEdit(this);
}

void TopSettingForm::LoadProfile(const QString&) {}
