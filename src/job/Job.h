#pragma once

#include "job/EncoderRun.h"
#include "job/Progress.h"
#include "platform/Services.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

// Row status of a row whose encoder run failed.
inline const QString StatusFailed = QStringLiteral("Failed");

// One row of the task list as the job needs it.
struct JobRow {
    QString FilePath;
    double LengthSeconds = 0;
};

// Everything a job needs, gathered from the controls when Start is pressed.
struct JobRequest {
    QList<JobRow> Rows;
    // The Temp Dir of the General Settings as typed; the program folder holds the fallback "temp/".
    QString TempFolderText;
    QString ProgramFolder;
    // The output file, its extension already appended.
    QString Output;
    QString OutputExtension;
    // Overwrite policy Rename: an existing output gives way to the "_1" path.
    bool Rename = false;
    // Completion choices.
    bool OpenOutputFolder = false;
    bool ExitAfterJob = false;
    bool TurnOffAfterJob = false;
    QString EncoderPath;
    // The option builder's texts for the conversion runs and for the joining run.
    QString SizeText;
    QString OptionText;
};

// A message the job has for the user; the window shows it and the job waits for it to be read.
struct JobMessage {
    QString Text;
    QString Title;
    platform::MsgIcon Icon = platform::MsgIcon::Information;
};

// One job: the conversion stage, the joining stage and the completion actions. It runs inside the
// Start button's handler and reports through signals that the window turns into its controls; Stop
// and a close of the main window reach it while its encoder runs.
class TJob : public QObject {
    Q_OBJECT

public:
    enum class State { Idle = 0, Running = 1, StopRequested = 2 };

    explicit TJob(JobRequest request, QObject* parent = nullptr);

    // Runs the whole job; the checks of Start have passed.
    void Run();
    // The Stop button: only while running, ask to stop and end the encoder.
    void Stop();
    // The main window is closing: stop, say nothing more, and let it close once the job has unwound.
    void RequestClose();

    State state() const { return m_state; }
    // The main window is to close once the job has unwound: a completion action or the user asked.
    bool closeRequested() const { return m_closeRequested; }

    // One tick of the one-second timer `timerTime`: the elapsed time and the remaining estimate.
    void timerTimeTimer();

signals:
    void rowStatusChanged(int row, const QString& status);
    // The progress panel replaces the output panel and shows the stage's title.
    void stageShown(JobStage stage);
    // The file the conversion stage works on (empty when the stage begins).
    void convertingFileChanged(const QString& name);
    void barsChanged(const ShownBars& bars);
    // Both texts are empty when the stage begins.
    void timeChanged(const QString& elapsed, const QString& remaining);
    // The last chunk the encoder printed.
    void encoderOutput(const QString& text);
    // The output panel is back in place of the progress panel.
    void stageEnded();
    void messageShown(const JobMessage& message);
    // Completion: the user chose to see the output folder.
    void outputFolderOpened(const QString& folder);

private:
    // Both return false when the job ended there (stop, failure); Convert passes the temp folder back.
    bool Convert(QString& tempFolder);
    void Join(const QString& tempFolder);

    bool ResolveTempFolder(QString& tempFolder);
    bool OutputClashesWithIntermediates(const QString& tempFolder);
    bool InputIsAnIntermediate(const QString& tempFolder);
    EncoderRun::Outcome RunEncoder(const QStringList& arguments, PositionTracker& tracker, JobStage stage,
                                   double rowDuration);
    void SetStatus(int row, const QString& status);
    void SetAllStatuses(const QString& status);
    void SetBars(int current, int total);
    void DeleteIntermediates(const QString& tempFolder);
    void EndFailed(const QString& tempFolder);
    // Every row failed with the joining run.
    void EndJoinFailed(const QString& tempFolder);
    void Show(const QString& text, const QString& title, platform::MsgIcon icon);
    void ShowStartFailure();
    void ShowFailure(const QString& text);
    void ShowRunFailure(const QString& text);
    void CompletionActions();

    const JobRequest m_request;
    const int m_rows;
    State m_state = State::Idle;
    bool m_closeRequested = false;
    double m_doneDuration = 0;
    double m_totalDuration = 0;
    ShownBars m_bars;
    // A child, so that it is found by its name; as a member it goes before the job's own end.
    QTimer m_timer{this};
    // Ticks of the timer since the job began, and the remaining estimate in seconds.
    int m_elapsedCount = 0;
    int m_remainingEstimate = 0;
    EncoderRun m_run;
};

// The output text with the output extension appended unless it already ends with it, compared
// without regard to letter case.
QString OutputWithExtension(const QString& output, const QString& extension);

// The output path the joining stage writes: under Rename an existing output gives way to the indexed
// output path (folder + name without extension + "_1" + output extension).
QString JoiningOutputPath(const QString& output, const QString& extension, bool rename);

// True when both paths name the same file (links followed where the files exist).
bool SameFile(const QString& a, const QString& b);

// True when a file exists at `path` and holds at least one byte.
bool HasContent(const QString& path);
