/*
 * Runs one joining job as a sequence of encoder runs on a single EncoderRun: each row is converted
 * into its intermediate file in turn, then all intermediates are joined into a working output that
 * is committed under the final name. PrepareWork must succeed first, creating the work folder and
 * working file the job owns. Start moves the state from Idle through Converting and Joining to
 * Ended, and every run's end returns through RunEnded, which chooses the next step. Encoder output
 * drives the bars, a one-second timer drives the time texts, and Finish cleans up and reports the
 * end.
 */
#include "job/Job.h"

#include "base/Paths.h"
#include "base/ProgramInfo.h"
#include "job/EncoderCommand.h"
#include "protocol/EncoderLines.h"
#include "tasks/TaskRecord.h"
#include "tasks/TimeText.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <utility>

namespace {
QString productName() {
    return QString::fromLatin1(ProductName);
}

JobMessage errorMessage(const QString& text) {
    return {text, productName(), platform::MsgIcon::Error};
}
} // namespace

// The typed folder is tried first and may be created only one level deep. When the typed text is
// empty, the fallback is used directly. On failure the result is empty and `error` holds the text
// to show.
QString ResolveTempFolder(const QString& typed, const QString& fallback, QString& error) {
    const QString chosen = WithTrailingBackslash(typed.trimmed());
    if (!chosen.isEmpty() && (QFileInfo(chosen).isDir() || QDir().mkdir(chosen)))
        return chosen;
    // The per-user fallback may lie several folders deep.
    if (QFileInfo(fallback).isDir() || QDir().mkpath(fallback))
        return fallback;
    const QString text =
        chosen.isEmpty()
            ? QStringLiteral("The temp folder \"%1\" cannot be created.").arg(fallback)
            : QStringLiteral("Neither the temp folder \"%1\" nor \"%2\" can be created.").arg(chosen, fallback);
    error = text + QStringLiteral(" Please choose another Temp Dir in the General Settings.");
    return QString();
}

// Stale work is cleared from the temp folder and from the output's folder before this job creates
// its own work folder and working file. No message means the request is ready to run.
std::optional<JobMessage> PrepareWork(JobRequest& request, const QString& tempDirText, const QString& fallbackTemp,
                                      const QString& written) {
    QString error;
    const QString temp = ResolveTempFolder(tempDirText, fallbackTemp, error);
    if (temp.isEmpty())
        return errorMessage(error);
    RemoveStaleWork(temp);
    RemoveStaleWork(FolderPart(written));
    if (!request.Work.Create(temp, error))
        return errorMessage(QStringLiteral("The temp folder \"%1\" cannot be written: %2. Please choose another Temp "
                                           "Dir in the General Settings.")
                                .arg(temp, error));
    if (!request.Working.Create(written, error))
        return JobMessage{QStringLiteral("The output file \"%1\" cannot be written: %2. Please specify another "
                                         "output filename.")
                              .arg(written, error),
                          QStringLiteral("Icorrect Filename"), platform::MsgIcon::Information};
    return std::nullopt;
}

TJob::TJob(JobRequest request, QObject* parent)
    : QObject(parent), m_request(std::move(request)), m_rows(static_cast<int>(m_request.Rows.size())) {
    m_timer.setObjectName(QStringLiteral("timerTime"));
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &TJob::timerTimeTimer);
    connect(&m_run, &EncoderRun::chunk, this, &TJob::RunChunk);
    connect(&m_run, &EncoderRun::ended, this, &TJob::RunEnded);
}

// Each tick counts one second. RemainingEstimate also receives the previous estimate and the total
// bar.
void TJob::timerTimeTimer() {
    ++m_elapsedCount;
    m_remainingEstimate = RemainingEstimate(m_elapsedCount, m_bars.total, m_remainingEstimate);
    emit timeChanged(FormatTimeText(m_elapsedCount), FormatTimeText(m_remainingEstimate));
}

// Only an Idle job starts, so the durations are summed once. The row index and tracker are reset
// before the first row's run.
void TJob::Start() {
    if (m_state != State::Idle)
        return;
    m_state = State::Converting;
    emit stageShown(JobStage::Conversion);
    emit convertingFileChanged(QString());
    emit timeChanged(QString(), QString());
    SetBars(0, 0);
    m_timer.start();
    for (const JobRow& row : m_request.Rows)
        m_totalDuration += row.LengthSeconds;
    // The position text carries over from one row's run to the next.
    m_tracker = PositionTracker(JobStage::Conversion);
    m_row = 0;
    StartRow();
}

// Stop only asks for the kill; the job ends later in RunEnded, which takes the stopped path
// whatever outcome the killed run reports.
void TJob::Stop() {
    if (m_state != State::Converting && m_state != State::Joining)
        return;
    m_stopRequested = true;
    m_run.kill();
}

// Unlike Finish, Close disconnects first, so the killed run's end never reaches RunEnded, and no
// ended signal is sent.
void TJob::Close() {
    if (m_state == State::Ended)
        return;
    m_state = State::Ended;
    m_timer.stop();
    // The run's end is of no interest any more; it is waited for so that nothing writes into the
    // job's folders once they are gone.
    disconnect(&m_run, nullptr, this, nullptr);
    m_run.kill();
    m_run.waitForEnd();
    m_request.Working.Discard();
    m_request.Work.Remove();
}

void TJob::StartRow() {
    const JobRow& record = m_request.Rows[m_row];
    SetStatus(m_row, StatusConverting);
    emit convertingFileChanged(FileNamePart(record.FilePath));
    m_tracker.startRun();
    const QString intermediate = IntermediatePath(m_request.Work.path(), m_row);
    // In copy mode every row is checked against the first row's input, the first row included.
    // Otherwise the row's place is passed. Only the argument list is used, not the text.
    m_run.start(m_request.EncoderPath,
                (m_request.CopyStreams
                     ? CopyConversionCommand(record.FilePath, intermediate, m_request.Rows.first().FilePath,
                                             m_request.OptionText)
                     : ConversionCommand(record.FilePath, intermediate, m_request.OptionText, m_row, m_rows))
                    .arguments);
}

void TJob::StartJoin() {
    m_state = State::Joining;
    emit stageShown(JobStage::Joining);
    QStringList intermediates;
    QStringList titles;
    for (int i = 0; i < m_rows; ++i) {
        SetStatus(i, StatusJoining);
        intermediates << IntermediatePath(m_request.Work.path(), i);
        titles << ChapterTitle(m_request.Rows[i].FilePath);
    }
    // The joining position starts from nothing.
    m_tracker = PositionTracker(JobStage::Joining);
    m_tracker.startRun();
    // Where the rows' loudness was measured, the join evens it.
    const bool measured = std::any_of(m_loudness.begin(), m_loudness.end(),
                                      [](const std::optional<double>& loudness) { return loudness.has_value(); });
    m_run.start(m_request.EncoderPath, JoiningCommand(intermediates, m_request.Working.path(), m_request.OptionText,
                                                      titles, measured ? m_loudness : QList<std::optional<double>>{})
                                           .arguments);
}

void TJob::RunChunk(const QByteArray& raw) {
    // The chunk ends at its first zero byte.
    const qsizetype zero = raw.indexOf('\0');
    // Bytes after the first zero are dropped before decoding: "12%\0xy" yields "12%".
    const QString text = QString::fromLocal8Bit(zero < 0 ? raw : raw.first(zero));
    // The window keeps the last chunk as its scratch text; the parse reads the same text.
    emit encoderOutput(text);
    // When the text gives no new position, the bars stay as they are.
    if (!m_tracker.take(text))
        return;
    const bool converting = m_state == State::Converting;
    const double rowDuration = converting ? m_request.Rows[m_row].LengthSeconds : 0;
    ApplyBars(ComputeBars(converting ? JobStage::Conversion : JobStage::Joining, m_tracker.runPosition(), rowDuration,
                          m_doneDuration, m_totalDuration),
              m_bars);
    emit barsChanged(m_bars);
}

// A requested stop outranks the outcome. A run that could not start fails the current row while
// converting, or every row (-1) while joining.
void TJob::RunEnded(EncoderRun::Outcome outcome) {
    // A Stop takes effect when the run has ended, however it ended.
    if (m_stopRequested)
        EndStopped();
    else if (outcome == EncoderRun::Outcome::NotStarted)
        EndFailed(
            m_state == State::Converting ? m_row : -1,
            {QStringLiteral("Error. Please re-install ") + productName(), productName(), platform::MsgIcon::None});
    else if (m_state == State::Converting)
        RowEnded(outcome);
    else
        JoinEnded(outcome);
}

void TJob::RowEnded(EncoderRun::Outcome outcome) {
    const JobRow& record = m_request.Rows[m_row];
    // lastLines(1) is the final non-empty output line, and it must parse as the encoder's summary
    // for the row to count as converted.
    if (RunShortfall(outcome, m_run.lastLines(1))) {
        EndFailed(m_row, errorMessage(RunFailureText(
                             QStringLiteral("The encoder could not convert \"%1\".").arg(record.FilePath), outcome)));
        return;
    }
    m_doneDuration += record.LengthSeconds;
    const std::optional<encoder_lines::Summary> summary = encoder_lines::parseSummary(m_run.lastLines(1).toStdString());
    // A row without a loudness figure still appends nullopt, which keeps m_loudness aligned with
    // the row indices the join uses.
    m_loudness.append(summary ? summary->loudness : std::nullopt);
    SetStatus(m_row, StatusWaiting);
    // The index is incremented before the comparison: with 3 rows, the end of row 2 makes m_row 3,
    // and the join starts.
    if (++m_row < m_rows) {
        // Only the current bar and its text start again; the total text stays as it was.
        m_bars.current = 0;
        m_bars.currentText = QStringLiteral("0%");
        emit barsChanged(m_bars);
        StartRow();
        return;
    }
    StartJoin();
}

void TJob::JoinEnded(EncoderRun::Outcome outcome) {
    const QString output = WrittenOutputPath(m_request.Output, m_request.OutputExtension, m_request.Rename);
    if (RunShortfall(outcome, m_run.lastLines(1))) {
        EndFailed(-1, errorMessage(RunFailureText(
                          QStringLiteral("The encoder could not write the output file \"%1\".").arg(output), outcome)));
        return;
    }
    QString error;
    QString keptAs;
    // When the commit fails, Commit reports in keptAs where the joined video stayed, and the
    // message names that path.
    if (!m_request.Working.Commit(output, error, keptAs)) {
        EndFailed(-1, errorMessage(QStringLiteral("The joined video could not be saved as \"%1\": %2. It is kept as "
                                                  "\"%3\".")
                                       .arg(output, error, keptAs)));
        return;
    }
    Complete();
}

// The shortfall reason is non-empty only for an exited run without a summary. Failed runs rely on
// the last lines, up to six, that are appended below.
QString TJob::RunFailureText(const QString& text, EncoderRun::Outcome outcome) const {
    const QString reason = RunShortfall(outcome, m_run.lastLines(1)).value_or(QString());
    const QString sentence = reason.isEmpty() ? text : text + QLatin1Char(' ') + reason;
    const QString lines = m_run.lastLines();
    return lines.isEmpty() ? sentence : sentence + QStringLiteral("\n\nThe encoder's last lines:\n") + lines;
}

// Cleanup happens at once, but ended is sent from the event loop. The lambda holds its own copy of
// `end`.
void TJob::Finish(const JobEnd& end) {
    m_state = State::Ended;
    m_timer.stop();
    m_request.Working.Discard();
    m_request.Work.Remove();
    // From the event loop: the run that ended is not on the stack when the window shows a message.
    QMetaObject::invokeMethod(
        this, [this, end] { emit ended(end); }, Qt::QueuedConnection);
}

void TJob::EndStopped() {
    const bool converting = m_state == State::Converting;
    if (converting) {
        // Rows before it keep "Waiting for joining", rows after it what they showed.
        SetStatus(m_row, StatusStop);
    } else {
        for (int i = 0; i < m_rows; ++i)
            SetStatus(i, StatusStop);
    }
    Finish({{converting ? QStringLiteral("The Coversion is canceled.") : QStringLiteral("The Joining is canceled."),
             QStringLiteral("Cancel"), platform::MsgIcon::Information},
            true,
            QString(),
            false});
}

// A failedRow of -1 marks every row failed. Otherwise, with 4 rows and failedRow 1, the statuses
// become NotJoined, Failed, NotConverted, NotConverted.
void TJob::EndFailed(int failedRow, const JobMessage& message) {
    for (int i = 0; i < m_rows; ++i) {
        if (failedRow < 0 || i == failedRow)
            SetStatus(i, StatusFailed);
        else
            SetStatus(i, i < failedRow ? StatusNotJoined : StatusNotConverted);
    }
    Finish({message, true, QString(), false});
}

void TJob::Complete() {
    SetBars(100, 100);
    // The last run has ended: nothing remains, whatever the last tick estimated.
    m_remainingEstimate = 0;
    // The elapsed text stays empty when the job finished before the first tick.
    emit timeChanged(m_elapsedCount > 0 ? FormatTimeText(m_elapsedCount) : QString(), FormatTimeText(0));
    for (int i = 0; i < m_rows; ++i)
        SetStatus(i, StatusComplete);
    const JobMessage complete{QStringLiteral("The joining is completed successfully."), QStringLiteral("Complete"),
                              platform::MsgIcon::Information};
    // Turning off and exiting show no message and open no folder.
    if (m_request.TurnOffAfterJob)
        platform::PowerOff();
    // The output's folder is passed for opening only when neither turning off nor exiting is asked
    // for and the request sets OpenOutputFolder.
    if (m_request.TurnOffAfterJob || m_request.ExitAfterJob)
        Finish({complete, false, QString(), true});
    else
        Finish({complete, true, m_request.OpenOutputFolder ? FolderPart(m_request.Output) : QString(), false});
}

void TJob::SetStatus(int row, const QString& status) {
    emit rowStatusChanged(row, status);
}

void TJob::SetBars(int current, int total) {
    ApplyBars({current, total}, m_bars);
    emit barsChanged(m_bars);
}
