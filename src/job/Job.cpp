#include "job/Job.h"

#include "base/Paths.h"
#include "base/ProgramInfo.h"
#include "job/EncoderCommand.h"
#include "job/OutputVerdict.h"
#include "job/WorkingOutput.h"
#include "prefs/Preferences.h"
#include "tasks/TaskRecord.h"
#include "tasks/TimeText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>

namespace {
QString quotedLines(const QString& lines) {
    return lines.isEmpty() ? QString() : QStringLiteral("\n\nThe encoder's last lines:\n") + lines;
}

// A failure's text with its reason, when one is known, as a sentence of its own.
QString withReason(const QString& text, const QString& reason) {
    return reason.isEmpty() ? text : text + QLatin1Char(' ') + reason;
}
} // namespace

QString OutputWithExtension(const QString& output, const QString& extension) {
    if (ExtensionPart(output).compare(extension, Qt::CaseInsensitive) != 0)
        return output + extension;
    return output;
}

QString JoiningOutputPath(const QString& output, const QString& extension, bool rename) {
    const QFileInfo existing(output);
    if (!rename || !existing.exists() || existing.isDir())
        return output;
    return WithTrailingBackslash(FolderPart(output)) + NameWithoutExtension(FileNamePart(output)) +
           QStringLiteral("_1") + extension;
}

bool SameFile(const QString& a, const QString& b) {
    const QFileInfo first(a);
    const QFileInfo second(b);
    if (first.exists() && second.exists())
        return first.canonicalFilePath() == second.canonicalFilePath();
    return QDir::cleanPath(first.absoluteFilePath()) == QDir::cleanPath(second.absoluteFilePath());
}

bool HasContent(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && info.size() > 0;
}

TJob::TJob(JobRequest request, QObject* parent)
    : QObject(parent), m_request(std::move(request)), m_rows(static_cast<int>(m_request.Rows.size())) {
    m_timer.setObjectName(QStringLiteral("timerTime"));
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &TJob::timerTimeTimer);
}

void TJob::RequestClose() {
    m_closeRequested = true;
    Stop();
}

void TJob::timerTimeTimer() {
    ++m_elapsedCount;
    m_remainingEstimate = RemainingEstimate(m_elapsedCount, m_bars.total, m_remainingEstimate);
    emit timeChanged(FormatTimeText(m_elapsedCount), FormatTimeText(m_remainingEstimate));
}

void TJob::Stop() {
    if (m_state != State::Running)
        return;
    m_state = State::StopRequested;
    m_run.kill();
}

void TJob::Run() {
    QString tempFolder;
    if (Convert(tempFolder) && m_state != State::StopRequested)
        Join(tempFolder);
}

void TJob::SetStatus(int row, const QString& status) {
    emit rowStatusChanged(row, status);
}

void TJob::SetAllStatuses(const QString& status) {
    for (int i = 0; i < m_rows; ++i)
        SetStatus(i, status);
}

void TJob::SetBars(int current, int total) {
    ApplyBars({current, total}, m_bars);
    emit barsChanged(m_bars);
}

void TJob::DeleteIntermediates(const QString& tempFolder) {
    if (tempFolder.isEmpty())
        return;
    for (int k = 0; k < m_rows; ++k)
        QFile::remove(IntermediatePath(tempFolder, k));
}

void TJob::EndFailed(const QString& tempFolder) {
    m_timer.stop();
    DeleteIntermediates(tempFolder);
    emit stageEnded();
    m_state = State::Idle;
}

void TJob::EndJoinFailed(const QString& tempFolder) {
    SetAllStatuses(StatusFailed);
    EndFailed(tempFolder);
}

void TJob::Show(const QString& text, const QString& title, platform::MsgIcon icon) {
    emit messageShown({text, title, icon});
}

void TJob::ShowStartFailure() {
    const QString product = QString::fromLatin1(ProductName);
    Show(QStringLiteral("Error. Please re-install ") + product, product, platform::MsgIcon::None);
}

void TJob::ShowFailure(const QString& text) {
    if (!m_closeRequested)
        Show(text, QString::fromLatin1(ProductName), platform::MsgIcon::Error);
}

void TJob::ShowRunFailure(const QString& text) {
    ShowFailure(text + quotedLines(m_run.lastLines()));
}

bool TJob::ResolveTempFolder(QString& tempFolder) {
    const QString chosen = WithTrailingBackslash(m_request.TempFolderText.trimmed());
    if (!chosen.isEmpty() && (QFileInfo(chosen).isDir() || QDir().mkdir(chosen))) {
        tempFolder = chosen;
        return true;
    }
    const QString fallback = prefs::DefaultTempFolder(m_request.ProgramFolder);
    if (QFileInfo(fallback).isDir() || QDir().mkpath(fallback)) {
        tempFolder = fallback;
        return true;
    }
    QString text =
        chosen.isEmpty()
            ? QStringLiteral("The temp folder \"%1\" cannot be created.").arg(fallback)
            : QStringLiteral("Neither the temp folder \"%1\" nor \"%2\" can be created.").arg(chosen, fallback);
    Show(text + QStringLiteral(" Please choose another Temp Dir in the General Settings."),
         QString::fromLatin1(ProductName), platform::MsgIcon::Error);
    return false;
}

bool TJob::OutputClashesWithIntermediates(const QString& tempFolder) {
    const QString& output = m_request.Output;
    const QString written = JoiningOutputPath(output, m_request.OutputExtension, m_request.Rename);
    for (int k = 0; k < m_rows; ++k) {
        const QString intermediate = IntermediatePath(tempFolder, k);
        if (SameFile(output, intermediate) || SameFile(written, intermediate)) {
            Show(QStringLiteral("The output file \"%1\" is a working file of the temp folder. "
                                "Please specify another output filename.")
                     .arg(written),
                 QStringLiteral("Icorrect Filename"), platform::MsgIcon::Information);
            return true;
        }
    }
    return false;
}

bool TJob::InputIsAnIntermediate(const QString& tempFolder) {
    // The conversion removes and writes the intermediates, and the job deletes them at its end: an
    // input under such a path would be lost. Only inputs in the temp folder are looked at closely.
    const QString temp = QFileInfo(tempFolder).canonicalFilePath();
    for (int i = 0; i < m_rows; ++i) {
        const JobRow& record = m_request.Rows[i];
        const QString input = QFileInfo(record.FilePath).canonicalFilePath();
        if (input.isEmpty() || FolderPart(input) != temp)
            continue;
        bool numbered = false;
        const int k = NameWithoutExtension(FileNamePart(input)).toInt(&numbered);
        if (numbered && k >= 0 && k < m_rows && SameFile(input, IntermediatePath(tempFolder, k))) {
            Show(QStringLiteral("The input file \"%1\" is a working file of the temp folder. "
                                "Please choose another Temp Dir in the General Settings.")
                     .arg(record.FilePath),
                 QString::fromLatin1(ProductName), platform::MsgIcon::Error);
            return true;
        }
    }
    return false;
}

EncoderRun::Outcome TJob::RunEncoder(const QStringList& arguments, PositionTracker& tracker, JobStage stage,
                                     double rowDuration) {
    tracker.startRun();
    return m_run.run(m_request.EncoderPath, arguments, [&](const QByteArray& raw) {
        // The chunk ends at its first zero byte.
        const qsizetype zero = raw.indexOf('\0');
        const QString text = QString::fromLocal8Bit(zero < 0 ? raw : raw.first(zero));
        // The window keeps the last chunk as its scratch text; the parse reads the same text.
        emit encoderOutput(text);
        if (!tracker.take(text))
            return;
        if (stage == JobStage::Conversion)
            QCoreApplication::processEvents();
        ApplyBars(ComputeBars(stage, tracker.runPosition(), rowDuration, m_doneDuration, m_totalDuration), m_bars);
        emit barsChanged(m_bars);
    });
}

bool TJob::Convert(QString& tempFolder) {
    emit stageShown(JobStage::Conversion);
    emit convertingFileChanged(QString());
    emit timeChanged(QString(), QString());
    SetBars(0, 0);
    m_state = State::Running;

    m_doneDuration = 0;
    m_totalDuration = 0;
    m_elapsedCount = 0;
    m_remainingEstimate = 0;
    m_timer.start();

    for (const JobRow& row : m_request.Rows)
        m_totalDuration += row.LengthSeconds;

    if (!ResolveTempFolder(tempFolder) || OutputClashesWithIntermediates(tempFolder) ||
        InputIsAnIntermediate(tempFolder)) {
        EndFailed(QString());
        return false;
    }

    // The position text carries over from one row's run to the next.
    PositionTracker tracker(JobStage::Conversion);
    for (int i = 0; i < m_rows; ++i) {
        QCoreApplication::processEvents();
        const JobRow& record = m_request.Rows[i];
        EncoderRun::Outcome outcome = EncoderRun::Outcome::Killed;
        // A Stop pressed between two runs takes effect before the next one starts.
        if (m_state == State::Running) {
            SetStatus(i, StatusConverting);
            emit convertingFileChanged(FileNamePart(record.FilePath));
            const QString intermediate = IntermediatePath(tempFolder, i);
            // A file left by an earlier job must not pass for this run's result.
            QFile::remove(intermediate);
            outcome = RunEncoder(ConversionCommand(record.FilePath, intermediate, m_request.SizeText).arguments,
                                 tracker, JobStage::Conversion, record.LengthSeconds);
            if (outcome == EncoderRun::Outcome::NotStarted) {
                SetStatus(i, StatusFailed);
                EndFailed(tempFolder);
                ShowStartFailure();
                return false;
            }
        }
        if (m_state == State::StopRequested || outcome == EncoderRun::Outcome::Killed) {
            m_state = State::StopRequested;
            m_timer.stop();
            SetStatus(i, StatusStop);
            DeleteIntermediates(tempFolder);
            if (!m_closeRequested)
                Show(QStringLiteral("The Coversion is canceled."), QStringLiteral("Cancel"),
                     platform::MsgIcon::Information);
            emit stageEnded();
            return false;
        }
        // An intermediate that lacks what its input had would make a broken output look complete.
        const QString shortfall = outcome == EncoderRun::Outcome::Exited
                                      ? OutputShortfall(m_run.lastLines(1), {record.LengthSeconds}, ConversionFps)
                                      : QString();
        if (outcome == EncoderRun::Outcome::Failed || !HasContent(IntermediatePath(tempFolder, i)) ||
            !shortfall.isEmpty()) {
            SetStatus(i, StatusFailed);
            EndFailed(tempFolder);
            ShowRunFailure(
                withReason(QStringLiteral("The encoder could not convert \"%1\".").arg(record.FilePath), shortfall));
            return false;
        }
        m_doneDuration += record.LengthSeconds;
        SetStatus(i, StatusWaiting);
        if (i != m_rows - 1) {
            // Only the current bar and its text start again; the total text stays as it was.
            m_bars.current = 0;
            m_bars.currentText = QStringLiteral("0%");
            emit barsChanged(m_bars);
        }
    }
    return true;
}

void TJob::Join(const QString& tempFolder) {
    emit stageShown(JobStage::Joining);
    m_state = State::Running;

    m_totalDuration = 0;
    QList<double> lengths;
    QStringList intermediates;
    for (int i = 0; i < m_rows && m_state == State::Running; ++i) {
        QCoreApplication::processEvents();
        const JobRow& record = m_request.Rows[i];
        SetStatus(i, StatusJoining);
        m_totalDuration += record.LengthSeconds;
        lengths << record.LengthSeconds;
        intermediates << IntermediatePath(tempFolder, i);
    }

    const QString output = JoiningOutputPath(m_request.Output, m_request.OutputExtension, m_request.Rename);
    // The encoder writes a working file beside the output; only a complete one replaces the output,
    // so a failed or stopped join leaves no half-written video and keeps an earlier file as it was.
    QString working;
    // The joining position starts from nothing.
    PositionTracker tracker(JobStage::Joining);
    EncoderRun::Outcome outcome = EncoderRun::Outcome::Killed;
    // A Stop pressed while the rows were being marked takes effect before the run starts.
    if (m_state == State::Running) {
        QString error;
        working = CreateWorkingOutput(output, error);
        if (working.isEmpty()) {
            EndJoinFailed(tempFolder);
            ShowFailure(QStringLiteral("The output file \"%1\" cannot be written: %2.").arg(output, error));
            return;
        }
        outcome = RunEncoder(JoiningCommand(intermediates, working, m_request.OptionText).arguments, tracker,
                             JobStage::Joining, 0);
        if (outcome == EncoderRun::Outcome::NotStarted) {
            QFile::remove(working);
            EndJoinFailed(tempFolder);
            ShowStartFailure();
            return;
        }
    }
    if (m_state == State::StopRequested || outcome == EncoderRun::Outcome::Killed) {
        m_timer.stop();
        SetAllStatuses(StatusStop);
        DeleteIntermediates(tempFolder);
        if (!working.isEmpty())
            QFile::remove(working);
        if (!m_closeRequested)
            Show(QStringLiteral("The Joining is canceled."), QStringLiteral("Cancel"), platform::MsgIcon::Information);
        emit stageEnded();
        m_state = State::Idle;
        return;
    }
    const QString shortfall =
        outcome == EncoderRun::Outcome::Exited ? OutputShortfall(m_run.lastLines(1), lengths) : QString();
    if (outcome == EncoderRun::Outcome::Failed || !HasContent(working) || !shortfall.isEmpty()) {
        QFile::remove(working);
        EndJoinFailed(tempFolder);
        ShowRunFailure(
            withReason(QStringLiteral("The encoder could not write the output file \"%1\".").arg(output), shortfall));
        return;
    }
    QString error;
    if (!CommitWorkingOutput(working, output, error)) {
        // The joined video is complete: it stays under its working name rather than being lost.
        EndJoinFailed(tempFolder);
        ShowFailure(QStringLiteral("The joined video could not be saved as \"%1\": %2. It is kept as \"%3\".")
                        .arg(output, error, working));
        return;
    }

    SetBars(100, 100);
    m_timer.stop();
    // The last run has ended: nothing remains, whatever the last tick estimated.
    m_remainingEstimate = 0;
    emit timeChanged(m_elapsedCount > 0 ? FormatTimeText(m_elapsedCount) : QString(), FormatTimeText(0));
    for (int i = 0; i < m_rows; ++i) {
        QCoreApplication::processEvents();
        SetStatus(i, StatusComplete);
        QFile::remove(IntermediatePath(tempFolder, i));
    }
    CompletionActions();
}

void TJob::CompletionActions() {
    if (m_request.TurnOffAfterJob) {
        platform::PowerOff();
        m_closeRequested = true;
        return;
    }
    if (m_request.ExitAfterJob) {
        m_closeRequested = true;
        return;
    }
    if (!m_closeRequested) {
        Show(QStringLiteral("The joining is completed successfully."), QStringLiteral("Complete"),
             platform::MsgIcon::Information);
        if (m_request.OpenOutputFolder)
            emit outputFolderOpened(FolderPart(m_request.Output));
    }
    m_state = State::Idle;
    emit stageEnded();
}
