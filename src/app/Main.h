#pragma once

#include "base/BusyState.h"
#include "job/FirstClipCheck.h"
#include "platform/Services.h"
#include "tasks/TaskRecord.h"

#include <memory>
#include <optional>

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
class QToolBar;
class QToolButton;
class QTreeWidget;

class TAboutForm;
class TJob;
class TopSettingForm;
class TSettingForm;
class TTaskList;
namespace platform {
class JobOnDesktop;
}
struct JobEnd;
struct JobRequest;

// The main window: toolbar, task list with its welcome panel, output panel, progress panel and logo.
// It shows and collects; the work is done below it. Its parts live in app/ by subject: the shell
// (Main.cpp), the making of its controls (MainControls.cpp), the task list's handlers (MainTasks.cpp,
// over tasks/TaskList), the profiles' (MainProfiles.cpp, over profiles/) and the job's (MainJob.cpp:
// Start checks, gathers one request for a job/TJob and turns its signals into the progress panel).
// One busy state says what may run while a job or a folder add is in progress.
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

    // ---- Task list (app/MainTasks.cpp) ----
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
    void SortbyName1Click();
    void SortbyRecordingTime1Click();

    // ---- Profiles and options (app/MainProfiles.cpp) ----
    // The profile of the selected entry of cmbProfile (ProfilePathOf).
    QString ProfilePath() const;
    void cmbProfileChange();
    void bbtnSettingClick();
    QString BuildEncoderOptions(const QString& profilePath) const;

    // ---- Job (app/MainJob.cpp) ----
    void tbtnStartClick();
    void tbtnStopClick();
    // Closes the window for a completion action or a request to end the program: the dialogs the user
    // left open close first, and a running job ends without a word.
    void CloseWithDialogs();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // ---- Controls: each carries its name as its object name, by which tests find it ----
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
    QAction* SortbyName1 = nullptr;
    QAction* SortbyRecordingTime1 = nullptr;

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

    void FormCreate(const QString& executablePath, const QStringList& arguments);
    void FormShow();
    void FormClose();
    // The controls and their places (app/MainControls.cpp).
    void BuildControls();
    void BuildToolbar();
    void BuildTaskList();
    void BuildWelcomePanel();
    void BuildBottomPanel();
    // The buttons that need rows in the list: off while it is empty.
    QList<QToolButton*> RowButtons() const;
    // The buttons that change the list or start a job: the adding buttons and the row buttons. A
    // folder add turns them off; a job turns them off with the list and the general settings.
    QList<QToolButton*> ListButtons() const;
    // The controls of a running job (Stop on, the list's off) or of an idle window.
    void ShowJobRunning(bool running);
    // Program folder + "Profiles/", where the profiles of cmbProfile are found.
    QString ProfilesFolder() const;
    // The profile file of the entry `name` of cmbProfile: ProfilesFolder() + name + ".bpf".
    QString ProfilePathOf(const QString& name) const;
    // The dialog that is open (and keeps the main window disabled), if any.
    QWidget* OpenDialog() const;
    void ltvTaskKeyDown(QKeyEvent* event);
    // ListButtons() off while a folder add runs, and back to what they were afterwards.
    void FolderAddChanged(bool running);
    // The request of Start, from the controls and the dialogs' controls.
    JobRequest GatherJobRequest() const;
    // What Start does once the first clip is known to fit the output: the overwrite question, the
    // job's folders, and the job. `written` is the file the job writes (WrittenOutputPath), decided
    // once at Start.
    void ContinueStart(JobRequest request, const QString& written);
    // The profiles of the list that copy the clips' own streams, in list order.
    QList<CopyProfile> CopyProfiles() const;
    // Drops a Start that waits for the encoder to name the first clip's codecs.
    void DropPendingStart();
    // Starts one job with its signals shown in the controls; the window is busy until it ends.
    void StartJob(JobRequest request, const QString& written);
    void JobEnded(const JobEnd& end);
    // The job is over for the window: it is idle again, and the job object goes.
    void ReleaseJob();

    bool m_shown = false;
    TBusyState m_busy;
    TTaskList* m_tasks = nullptr;
    // Which of ListButtons() were on when a folder add began.
    QList<bool> m_buttonsBeforeFolderAdd;
    // The running job, and the busy state it holds while it runs; both none while idle.
    std::unique_ptr<TJob> m_job;
    std::optional<TBusyState::Scope> m_jobBusy;
    // A Start of a copying job waiting for the encoder to name the first clip's codecs: its request
    // and the file it will write.
    struct PendingStart {
        JobRequest request;
        QString written;
    };
    // The check, the waiting Start and the busy state it holds meanwhile; all none otherwise.
    std::unique_ptr<FirstClipCheck> m_firstClipCheck;
    std::optional<PendingStart> m_pendingStart;
    std::optional<TBusyState::Scope> m_checkBusy;
    // What the desktop shows of the running job.
    std::unique_ptr<platform::JobOnDesktop> m_desktop;
    // The encoder's newest chunk, until the scratch text `Memo1` shows it; null when it does.
    QString m_lastChunk;
};
