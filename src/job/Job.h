#pragma once

#include "job/EncoderRun.h"
#include "job/Progress.h"

#include <QObject>
#include <QString>
#include <QStringList>

class TMainForm;

// Row status of a row whose encoder run failed.
inline const QString StatusFailed = QStringLiteral("Failed");

// One job, from the busy window to the idle window: the conversion stage, the joining stage and the
// completion actions. It lives inside the Start button's handler; Stop and a close of the main window
// reach it while its encoder runs.
class TJob : public QObject {
    Q_OBJECT

public:
    enum class State { Idle = 0, Running = 1, StopRequested = 2 };

    explicit TJob(TMainForm& form);
    ~TJob() override;

    // Runs the whole job; the checks of Start have passed.
    void Run();
    // The Stop button: only while running, ask to stop and end the encoder.
    void Stop();

    State state() const { return m_state; }
    // The main window is to close once the job has unwound: a completion action or the user asked.
    bool closeRequested() const { return m_closeRequested; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Both return false when the job ended there (stop, failure); Convert passes the temp folder back.
    bool Convert(const QString& sizeText, QString& tempFolder);
    void Join(const QString& optionText, const QString& tempFolder);

    bool ResolveTempFolder(QString& tempFolder);
    bool OutputClashesWithIntermediates(const QString& tempFolder);
    bool InputIsAnIntermediate(const QString& tempFolder);
    EncoderRun::Outcome RunEncoder(const QStringList& arguments, PositionTracker& tracker, JobStage stage,
                                   double rowDuration);
    void SetStatus(int row, const QString& status);
    void DeleteIntermediates(const QString& tempFolder);
    // The progress panel gives way to the output panel again.
    void ShowOutputPanel();
    void EndFailed(const QString& tempFolder);
    // Every row failed with the joining run.
    void EndJoinFailed(const QString& tempFolder);
    void ShowStartFailure();
    void ShowFailure(const QString& text);
    void ShowRunFailure(const QString& text);
    void CompletionActions();

    TMainForm& m_form;
    State m_state = State::Idle;
    bool m_closeRequested = false;
    int m_rows = 0;
    double m_doneDuration = 0;
    double m_totalDuration = 0;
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
