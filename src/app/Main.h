#pragma once

#include "platform/Services.h"
#include "tasks/TaskRecord.h"

#include <QStringList>
#include <QWidget>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeWidget;

class TAboutForm;
class TopSettingForm;
class TSettingForm;

// The main window: toolbar, task list with its welcome panel, output panel, progress panel and logo.
// Its handlers are spread over the subsystems that own them: the shell here (app/Main.cpp), the task
// list in tasks/, the profile list and option builder in profiles/, the job in job/.
class TMainForm : public QWidget {
    Q_OBJECT

public:
    // `executablePath` fixes the program folder; `arguments` are the command-line paths to add.
    TMainForm(const QString& executablePath, const QStringList& arguments, QWidget* parent = nullptr);
    ~TMainForm() override;

    // The entry routine creates the dialogs after the main window and hands them over here.
    void AttachDialogs(TAboutForm* about, TopSettingForm* outputSettings, TSettingForm* settings);
    // The output file's field, which the Settings dialog shares.
    QLineEdit* OutputFileEdit() const { return edtOutputFile; }

    // ---- Program-wide values, fixed by FormCreate ----
    QString ProgramFolder;
    QString VersionText;
    QString HelpFile;
    QString EncoderPath;
    QStringList SupportedExtensions;
    QString InputMaskList;
    platform::OpenFilesRequest OpenDialog1;
    platform::SaveFileRequest SaveDialog1;

    TAboutForm* AboutForm = nullptr;
    TopSettingForm* opSettingForm = nullptr;
    TSettingForm* SettingForm = nullptr;

    // ---- Controls ----
    QToolBar* Toolbar1 = nullptr;
    QToolButton* tbtnAddFile = nullptr;
    QToolButton* tbtnAddDir = nullptr;
    QToolButton* tbtnUp = nullptr;
    QToolButton* tbtnDown = nullptr;
    QToolButton* tbtnRemove = nullptr;
    QToolButton* tbtnClear = nullptr;
    QToolButton* tbtnStart = nullptr;
    QToolButton* tbtnStop = nullptr;
    QToolButton* tbtnSetting = nullptr;
    QToolButton* tbtnAbout = nullptr;
    QToolButton* tbtnHelp = nullptr;

    QWidget* panMain = nullptr;
    QWidget* panLeft = nullptr;
    QWidget* panRight = nullptr;
    QTreeWidget* ltvTask = nullptr;
    QMenu* ppmTask = nullptr;
    QAction* Open1 = nullptr;
    QAction* AddFiles1 = nullptr;
    QAction* AddDirectorys1 = nullptr;
    QAction* Remove1 = nullptr;
    QAction* Clear1 = nullptr;

    QWidget* panltvTask = nullptr;
    QLabel* Image2 = nullptr;
    QLabel* labProgramNameShadow = nullptr;
    QLabel* labProgramName = nullptr;
    QLabel* labDecription = nullptr;
    QLabel* labStep1 = nullptr;
    QLabel* labStep2 = nullptr;
    QLabel* labStep3 = nullptr;
    QLabel* labTip1 = nullptr;
    QLabel* labTip2 = nullptr;

    QWidget* panBottom = nullptr;
    QWidget* panBottomCenter = nullptr;
    QLabel* labProfile = nullptr;
    QComboBox* cmbProfile = nullptr;
    QPushButton* bbtnSetting = nullptr;
    QLabel* labOutputFile = nullptr;
    QLineEdit* edtOutputFile = nullptr;
    QPushButton* bbtnBrowser = nullptr;
    QPushButton* bbtnOpen = nullptr;

    QWidget* panBottomLeft = nullptr;
    QLabel* labProcessTitle = nullptr;
    QLabel* labConvertingFile = nullptr;
    QLabel* label7 = nullptr;
    QProgressBar* pgbCurrent = nullptr;
    QLabel* labCurProgress = nullptr;
    QLabel* label8 = nullptr;
    QProgressBar* pgbTotal = nullptr;
    QLabel* labTotalProgress = nullptr;
    QLabel* label5 = nullptr;
    QLabel* labElapsed = nullptr;
    QLabel* label6 = nullptr;
    QLabel* labRemaining = nullptr;

    QWidget* panLogo = nullptr;
    QLabel* Image1 = nullptr;

    QPlainTextEdit* Memo1 = nullptr;
    QTimer* timerTime = nullptr;

    // ---- Shell (app/Main.cpp) ----
    void SetBusyControls();
    void SetIdleControls();
    void ReadWindowPreferences();
    void WriteWindowPreferences();
    // Enables the five list buttons when the list has rows (after an add).
    void EnableListButtonsIfRows();
    // Disables the five list buttons when the list is empty (after a remove).
    void DisableListButtonsIfEmpty();

    void bbtnBrowserClick();
    void bbtnOpenClick();
    void tbtnHelpClick();
    void Image1Click();
    void tbtnAboutClick();
    void tbtnSettingClick();

    // ---- Task list (tasks/MainTasks.cpp) ----
    void ReadTaskRecord(int index, int which, ltvItemData& record) const;
    void WriteTaskRecord(int index, int which, const ltvItemData& record);
    void AddTaskFile(const QString& path);
    void AddTaskFolder(const QString& folder);
    void HandleDroppedFiles(const QStringList& paths);
    void AddStartupPaths(const QStringList& arguments);

    void tbtnAddFileClick();
    void tbtnAddDirClick();
    void tbtnRemoveClick();
    void tbtnClearClick();
    void tbtnUpClick();
    void tbtnDownClick();
    void ltvTaskDblClick();
    void ppmTaskPopup();
    void ltvTaskResize();

    // ---- Profiles and options (profiles/MainProfiles.cpp) ----
    // Program folder + "Profiles/" + the text of cmbProfile + ".bpf".
    QString ProfilePath() const;
    void cmbProfileChange();
    void bbtnSettingClick();
    QString BuildOutputSize(const QString& profilePath) const;
    QString BuildEncoderOptions(const QString& profilePath) const;

    // ---- Job (job/MainJob.cpp) ----
    void tbtnStartClick();
    void tbtnStopClick();
    void timerTimeTimer();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate(const QString& executablePath, const QStringList& arguments);
    void FormShow();
    void FormClose();
    void BuildToolbar();
    void BuildTaskList();
    void BuildWelcomePanel();
    void BuildBottomPanel();
    // The dialog that is open (and keeps the main window disabled), if any.
    QWidget* OpenDialog() const;
    void ltvTaskKeyDown(QKeyEvent* event);

    bool m_shown = false;

    // ---- Task list state (tasks/) ----
    int m_lastListWidth = 562;
    TCaptionIndex m_captions;
    // Add operations in progress (a folder add inside a drop, ...); the outermost one reports the
    // files that were left out, in one message.
    int m_addOperations = 0;
    QList<TNotAddedFile> m_notAdded;
    // Folder adds in progress. They let events run, so meanwhile the list accepts no other change
    // and Start stays off; the buttons' states from before come back afterwards.
    int m_folderAdds = 0;
    QList<bool> m_buttonsBeforeFolderAdd;
    // The start-up paths are added before the window is up; their messages wait for it.
    bool m_startingUp = false;
    void BeginAddOperation();
    void EndAddOperation();
    void BeginFolderAdd();
    void EndFolderAdd();
    bool ListLocked() const { return m_folderAdds > 0; }
    void ShowTaskMessage(const QString& text, const QString& title);

    // ---- Job state (job/) ----
    friend class TJob;
    // The job running inside tbtnStartClick; none while idle.
    class TJob* m_job = nullptr;
    // Ticks of timerTime since the job began, and the remaining estimate in seconds.
    int m_elapsedCount = 0;
    int m_remainingEstimate = 0;
};
