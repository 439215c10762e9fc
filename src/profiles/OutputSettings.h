#pragma once

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class TMainForm;

// The Output Settings dialog: the eleven settings of the loaded profile, the output size and a
// one-line help text. Its controls are the current output settings; the option builder reads them.
class TopSettingForm : public QDialog {
    Q_OBJECT

public:
    explicit TopSettingForm(TMainForm* mainForm);

    // "." + Type of the profile loaded last; empty until the first load.
    QString OutputExtension;
    // Full path of the profile loaded last; empty until the first load.
    QString CurrentProfilePath;

    QComboBox* cmbVcodec = nullptr;
    QComboBox* cmbVbitrate = nullptr;
    QComboBox* cmbAspect = nullptr;
    QGroupBox* gpbOutputSize = nullptr;
    QRadioButton* rdbSelectSize = nullptr;
    QComboBox* cmbVideoSize = nullptr;
    QRadioButton* rdbManualSize = nullptr;
    QLineEdit* edtWidth = nullptr;
    QLineEdit* edtHeight = nullptr;
    QComboBox* cmbAcodec = nullptr;
    QWidget* panLavc = nullptr;
    QComboBox* cmbAbitrate = nullptr;
    QWidget* panMP3 = nullptr;
    QLabel* labVBR = nullptr;
    QComboBox* cmbEncodeTo = nullptr;
    QLabel* labQuality = nullptr;
    QComboBox* cmbQuality = nullptr;
    QLabel* labBitrate = nullptr;
    QComboBox* cmbBitrate = nullptr;
    QComboBox* cmbChannels = nullptr;
    QComboBox* cmbSrate = nullptr;
    QGroupBox* gpbDecription = nullptr;
    QPlainTextEdit* memDescription = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    void LoadProfile(const QString& path);

private:
    TMainForm* m_main;
};
