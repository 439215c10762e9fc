#pragma once

#include "base/Widgets.h"
#include "profiles/OptionBuilder.h"

#include <QStringList>

#include <optional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

// The choices a profile gives one setting: the captions in order and the position selected after a
// load (-1 for none).
struct SectionChoices {
    QStringList captions;
    int index = -1;
};

// The setting's section of `profile`; a count above what any real profile lists is cut there.
SectionChoices ReadSectionChoices(const TIniFile& profile, ProfileSetting setting);

// The first of the OK checks that `values` fail: the message and the control that takes the focus,
// and for an MP2 bitrate above the limit the text the audio bitrate becomes.
struct FailedCheck {
    QString title;
    QString text;
    const char* focus;
    std::optional<QString> correctedAudioBitrate;
};
std::optional<FailedCheck> FirstFailedCheck(const OutputSettingsState& values);

// The Output Settings dialog: the thirteen settings of the loaded profile, the output size and a
// one-line help text. What its controls hold are the current output settings, which it gives as one
// OutputSettingsState for the option builder.
class TopSettingForm : public TDialogForm {
    Q_OBJECT

public:
    // `mainWindow` is disabled while the dialog is open.
    explicit TopSettingForm(QWidget* mainWindow);

    // "." + Type of the profile loaded last; empty until the first load.
    QString OutputExtension;
    // Full path of the profile loaded last; empty until the first load.
    QString CurrentProfilePath;

    void LoadProfile(const QString& path);
    // The current output settings, whether the dialog is open or not.
    OutputSettingsState Values() const;
    // Puts `values` into the controls without running the change rules; the panels then show as the
    // codec and the encode mode ask.
    void SetValues(const OutputSettingsState& values);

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
    void FormCreate();
    QComboBox* MakeBox(QWidget* parent, ProfileSetting setting, const QRect& geometry);
    QComboBox* Box(ProfileSetting setting) const { return m_boxes[static_cast<size_t>(setting)]; }
    void FillFromSection(ProfileSetting setting, const TIniFile& profile);
    void ShowAudioPanel();
    void ShowEncodeModeBox();
    // Enables the boxes that mean something for the output and disables the others (a copy's sizes,
    // rates, bitrates and joins); the profile's descriptions say why.
    void ShowApplyingBoxes();
    void DescribeBox(QComboBox* box);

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
    QComboBox* cmbLoudness = nullptr;
    QComboBox* cmbJoins = nullptr;
    QGroupBox* gpbDecription = nullptr;
    QPlainTextEdit* memDescription = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    // The thirteen boxes by ProfileSetting.
    std::array<QComboBox*, ProfileSettingCount> m_boxes{};
    // The values at the opening, which Cancel puts back.
    OutputSettingsState m_opened;
};
