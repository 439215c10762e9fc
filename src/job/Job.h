#pragma once

#include "job/EncoderRun.h"
#include "job/OutputFile.h"
#include "job/Progress.h"
#include "platform/Services.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <optional>

// Row statuses of a job that did not complete: the row whose run failed, the rows converted before
// it, and the rows it never reached.
inline const QString StatusFailed = QStringLiteral("Failed");
inline const QString StatusNotJoined = QStringLiteral("Not joined");
inline const QString StatusNotConverted = QStringLiteral("Not converted");

// One row of the task list as the job needs it.
struct JobRow {
    QString FilePath;
    double LengthSeconds = 0;
};

// Everything a job needs, gathered from the controls when Start is pressed, with the folders Start
// made for it. Move-only: the job owns its folders.
struct JobRequest {
    QList<JobRow> Rows;
    // The job's private folder inside the temp folder: the intermediates go there.
    PrivateFolder Work;
    // The output file as typed, its extension already appended.
    QString Output;
    QString OutputExtension;
    // Overwrite policy Rename: an existing output gives way to the "_1" path.
    bool Rename = false;
    // The file the joining run writes, which becomes the output.
    WorkingOutput Working;
    // Completion choices.
    bool OpenOutputFolder = false;
    bool ExitAfterJob = false;
    bool TurnOffAfterJob = false;
    QString EncoderPath;
    // The profile keeps the clips' own streams: each row is copied, or fitted to the first row's form.
    bool CopyStreams = false;
    // The profile's option text, built from the Output Settings when Start was pressed: both stages
    // take it, so a setting changed while the job runs reaches neither.
    QString OptionText;
};

// A message the job has for the user.
struct JobMessage {
    QString Text;
    QString Title;
    platform::MsgIcon Icon = platform::MsgIcon::Information;
};

// How a job ended and what the window does about it, in this order: show the outcome's message
// unless a completion action closes the window, open the folder, return to the output panel and the
// idle controls, and close when asked.
struct JobEnd {
    // How the job ended, in the words of its message.
    JobMessage Outcome;
    bool ShowMessage = true;
    QString FolderToOpen;
    bool CloseWindow = false;
};

// What Start makes before the window turns busy, or the message that refuses the job: the temp
// folder (the Temp Dir as typed, else `fallbackTemp`), stale work of ended processes removed there
// and in the output folder, the job's private folder and the working output. Sets `request.Work` and
// `request.Working`; `written` is the path the joining run would write now.
std::optional<JobMessage> PrepareWork(JobRequest& request, const QString& tempDirText, const QString& fallbackTemp,
                                      const QString& written);

// One job: the conversion stage, the joining stage and the completion actions, as a state machine
// that the encoder's runs and the one-second timer drive. It reports through signals that the window
// turns into its controls; Stop and a close of the main window are transitions like the others.
class TJob : public QObject {
    Q_OBJECT

public:
    enum class State { Idle, Converting, Joining, Ended };

    explicit TJob(JobRequest request, QObject* parent = nullptr);

    // Begins the conversion stage; the checks of Start have passed.
    void Start();
    // The Stop button: ends the encoder; the job then ends by its stop path.
    void Stop();
    // The window closes or the program is told to end: the encoder and the job's files go at once,
    // and nothing more is reported.
    void Close();

    State state() const { return m_state; }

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
    // The job is over; reported from the event loop, once.
    void ended(const JobEnd& end);

private:
    void StartRow();
    void StartJoin();
    void RunChunk(const QByteArray& raw);
    void RunEnded(EncoderRun::Outcome outcome);
    void RowEnded(EncoderRun::Outcome outcome);
    void JoinEnded(EncoderRun::Outcome outcome);
    // The one way out of the job: the timer stops, the job's files go, and `end` is reported.
    void Finish(const JobEnd& end);
    void EndStopped();
    // The run of row `failedRow` (every row in the joining stage: -1) failed; each row says what
    // became of it.
    void EndFailed(int failedRow, const JobMessage& message);
    void Complete();
    void SetStatus(int row, const QString& status);
    void SetBars(int current, int total);
    QString RunFailureText(const QString& text, EncoderRun::Outcome outcome) const;

    JobRequest m_request;
    const int m_rows;
    State m_state = State::Idle;
    bool m_stopRequested = false;
    int m_row = 0;
    // Each converted row's integrated loudness, where its conversion measured it.
    QList<std::optional<double>> m_loudness;
    double m_doneDuration = 0;
    double m_totalDuration = 0;
    ShownBars m_bars;
    PositionTracker m_tracker{JobStage::Conversion};
    // A child, so that it is found by its name.
    QTimer m_timer{this};
    // Ticks of the timer since the job began, and the remaining estimate in seconds.
    int m_elapsedCount = 0;
    int m_remainingEstimate = 0;
    EncoderRun m_run{this};
};

// The temp folder a job works in: the Temp Dir as typed with a trailing separator, created one level
// deep when missing, else `fallback`, created when missing. Empty, with the message in `error`, when
// neither can be had.
QString ResolveTempFolder(const QString& typed, const QString& fallback, QString& error);
