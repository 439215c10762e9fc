#pragma once

#include "base/Widgets.h"
#include "platform/Services.h"

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

// The general settings the Settings dialog holds, in the order they are read and written.
struct GeneralSettings {
    QString outputFile;
    QString tempDir;
    bool openDir = true;
    bool exit = false;
    bool turnOff = false;
    bool ask = true;
    bool overwrite = false;
    bool rename = false;
};

// The Settings dialog: output file, temp folder, completion actions and overwrite policy. Created
// once after the main window; its controls are the current general settings of the run.
class TSettingForm : public TDialogForm {
    Q_OBJECT

public:
    // `mainWindow` is disabled while the dialog is open; the Preferences file lives in `programFolder`;
    // the dialog's output file is taken from and given back to `mainOutputFile`, and is browsed for
    // with the main window's save request.
    TSettingForm(QWidget* mainWindow, const QString& programFolder, QLineEdit* mainOutputFile,
                 const platform::SaveFileRequest& saveRequest);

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

    // Section Main of Preferences.ini into the eight controls.
    void ReadPreferences();
    // The eight controls into section Main; throws TessalyError when the file cannot be written.
    void WritePreferences();
    // Section Default into the controls; the temp folder stays.
    void LoadDefaults();

    GeneralSettings Values() const;
    void SetValues(const GeneralSettings& values);

    void btnOKClick();
    void btnCancelClick();
    void btnDefaultClick();
    void SpeedButton1Click();
    void SpeedButton2Click();

protected:
    void FormShow() override;

private:
    void FormCreate();
    QString PreferencesFile() const;

    QString m_programFolder;
    QLineEdit* m_mainOutputFile;
    const platform::SaveFileRequest& m_saveRequest;
    GeneralSettings m_snapshot;
};
