#pragma once

#include "base/Widgets.h"
#include "profiles/OptionBuilder.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

// The Output Settings dialog: the eleven settings of the loaded profile, the output size and a
// one-line help text. Its controls are the current output settings; the option builder reads them.
class TopSettingForm : public TDialogForm {
    Q_OBJECT

public:
    // `mainWindow` is disabled while the dialog is open.
    explicit TopSettingForm(QWidget* mainWindow);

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
    // The controls as the option builder reads them.
    OutputSettingsState CurrentState() const;

    void btnOKClick();
    void btnCancelClick();
    void cmbVcodecEnter(QComboBox* box);
    void cmbVcodecChange(QComboBox* box);
    void cmbAcodecChange();
    void cmbEncodeToChange();

protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The fifteen values that Cancel puts back.
    struct Snapshot {
        int vcodec = -1;
        QString vbitrate;
        int aspect = -1;
        bool selectSize = true;
        int videoSize = -1;
        bool manualSize = false;
        QString width;
        QString height;
        int acodec = -1;
        QString abitrate;
        int encodeTo = -1;
        int quality = -1;
        QString bitrate;
        int channels = -1;
        QString srate;
    };

    void FormCreate();
    QList<QComboBox*> SettingBoxes() const;
    void FillFromSection(QComboBox* box, const TIniFile& profile);
    void ShowAudioPanel();
    void ShowEncodeModeBox();
    void DescribeBox(QComboBox* box);
    Snapshot TakeSnapshot() const;
    void RestoreSnapshot(const Snapshot& snapshot);

    Snapshot m_snapshot;
};
