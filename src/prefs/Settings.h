#pragma once

#include <QDialog>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class TMainForm;

// The Settings dialog: output file, temp folder, completion actions and overwrite policy. Created
// once after the main window; its controls are the current general settings of the run.
class TSettingForm : public QDialog {
    Q_OBJECT

public:
    explicit TSettingForm(TMainForm* mainForm);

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

    void ReadPreferences();
    void WritePreferences();
    void LoadDefaults();

    void btnOKClick();
    void btnCancelClick();
    void btnDefaultClick();
    void SpeedButton1Click();
    void SpeedButton2Click();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void FormClose();

    TMainForm* m_main;
};
