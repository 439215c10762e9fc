#pragma once

#include "base/Widgets.h"
#include "platform/Services.h"
#include "prefs/GeneralSettings.h"

#include <functional>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

// The Settings dialog: output file, temp folder, completion actions and overwrite policy. Created
// once after the main window; what its controls hold are the current general settings of the run,
// which it gives as one GeneralSettings.
class TSettingForm : public TDialogForm {
    Q_OBJECT

public:
    // `mainWindow` is disabled while the dialog is open; the preferences file lives in
    // `programFolder`; each opening takes the main window's output file from `mainOutputFile`, and
    // the output file is browsed for with the main window's save request.
    TSettingForm(QWidget* mainWindow, const QString& programFolder, std::function<QString()> mainOutputFile,
                 const platform::SaveFileRequest& saveRequest);

    // The current general settings, whether the dialog is open or not.
    GeneralSettings Values() const;
    void SetValues(const GeneralSettings& values);

    void btnOKClick();
    void btnCancelClick();
    void btnDefaultClick();
    void SpeedButton1Click();
    void SpeedButton2Click();

signals:
    // "&OK" gives the dialog's output file to the main window, before the preferences are written.
    void outputFileAccepted(const QString& path);

protected:
    void FormShow() override;

private:
    void FormCreate();

    QWidget* panMain = nullptr;
    QLabel* labOutputFile = nullptr;
    QLineEdit* edtOutputFile = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QLabel* labTempDir = nullptr;
    QLineEdit* edtTempDir = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QFrame* Bevel2 = nullptr;
    QCheckBox* chkOpenDir = nullptr;
    QCheckBox* chkExit = nullptr;
    QCheckBox* chkTurnoff = nullptr;
    QGroupBox* gpbOverWrite = nullptr;
    QRadioButton* rdbAsk = nullptr;
    QRadioButton* rdbOverWrite = nullptr;
    QRadioButton* rdbRename = nullptr;
    QPushButton* btnDefault = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    QString m_programFolder;
    std::function<QString()> m_mainOutputFile;
    const platform::SaveFileRequest& m_saveRequest;
    // The values at the opening, which "&Cancel" puts back.
    GeneralSettings m_opened;
};
