#include "job/Job.h"

#include "app/Main.h"
#include "base/Paths.h"
#include "base/ProgramInfo.h"
#include "job/EncoderCommand.h"
#include "job/OutputVerdict.h"
#include "job/WorkingOutput.h"
#include "prefs/Settings.h"
#include "profiles/OutputSettings.h"
#include "tasks/TimeText.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>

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

TJob::TJob(TMainForm& form) : m_form(form) {
    m_form.installEventFilter(this);
}

TJob::~TJob() {
    m_form.removeEventFilter(this);
}

bool TJob::eventFilter(QObject* watched, QEvent* event) {
    // Closing the window while the job runs stops it; the window closes once the job has unwound, so
    // the loop the job waits in is never torn down under it.
    if (watched == &m_form && event->type() == QEvent::Close) {
        event->ignore();
        m_closeRequested = true;
        Stop();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void TJob::Stop() {
    if (m_state != State::Running)
        return;
    m_state = State::StopRequested;
    m_run.kill();
}

void TJob::Run() {
    m_rows = m_form.ltvTask->topLevelItemCount();
    m_form.Memo1->setUndoRedoEnabled(false);
    m_form.SetBusyControls();
    const QString sizeText = m_form.BuildOutputSize(m_form.ProfilePath());
    QString tempFolder;
    if (Convert(sizeText, tempFolder) && m_state != State::StopRequested)
        Join(m_form.BuildEncoderOptions(m_form.ProfilePath()), tempFolder);
    m_form.SetIdleControls();
}

void TJob::SetStatus(int row, const QString& status) {
    ltvItemData record;
    m_form.ReadTaskRecord(row, WhichAll, record);
    record.Status = status;
    m_form.WriteTaskRecord(row, WhichStatus, record);
}

void TJob::DeleteIntermediates(const QString& tempFolder) {
    if (tempFolder.isEmpty())
        return;
    for (int k = 0; k < m_rows; ++k)
        QFile::remove(IntermediatePath(tempFolder, k));
}

void TJob::ShowOutputPanel() {
    m_form.panBottomLeft->hide();
    m_form.panBottomCenter->show();
}

void TJob::EndFailed(const QString& tempFolder) {
    m_form.timerTime->stop();
    DeleteIntermediates(tempFolder);
    ShowOutputPanel();
    m_state = State::Idle;
}

void TJob::EndJoinFailed(const QString& tempFolder) {
    for (int i = 0; i < m_rows; ++i)
        SetStatus(i, StatusFailed);
    EndFailed(tempFolder);
}

void TJob::ShowStartFailure() {
    const QString product = QString::fromLatin1(ProductName);
    platform::MessageBox(&m_form, QStringLiteral("Error. Please re-install ") + product, product,
                         platform::MsgIcon::None, platform::Ok);
}

void TJob::ShowFailure(const QString& text) {
    if (!m_closeRequested)
        platform::MessageBox(&m_form, text, QString::fromLatin1(ProductName), platform::MsgIcon::Error, platform::Ok);
}

void TJob::ShowRunFailure(const QString& text) {
    ShowFailure(text + quotedLines(m_run.lastLines()));
}

bool TJob::ResolveTempFolder(QString& tempFolder) {
    const QString chosen = WithTrailingBackslash(m_form.SettingForm->edtTempDir->text().trimmed());
    if (!chosen.isEmpty() && (QFileInfo(chosen).isDir() || QDir().mkdir(chosen))) {
        tempFolder = chosen;
        return true;
    }
    const QString fallback = m_form.ProgramFolder + QStringLiteral("temp/");
    if (QFileInfo(fallback).isDir() || QDir().mkdir(fallback)) {
        tempFolder = fallback;
        return true;
    }
    QString text =
        chosen.isEmpty()
            ? QStringLiteral("The temp folder \"%1\" cannot be created.").arg(fallback)
            : QStringLiteral("Neither the temp folder \"%1\" nor \"%2\" can be created.").arg(chosen, fallback);
    platform::MessageBox(&m_form, text + QStringLiteral(" Please choose another Temp Dir in the General Settings."),
                         QString::fromLatin1(ProductName), platform::MsgIcon::Error, platform::Ok);
    return false;
}

bool TJob::OutputClashesWithIntermediates(const QString& tempFolder) {
    const QString output = m_form.edtOutputFile->text();
    const QString written =
        JoiningOutputPath(output, m_form.opSettingForm->OutputExtension, m_form.SettingForm->rdbRename->isChecked());
    for (int k = 0; k < m_rows; ++k) {
        const QString intermediate = IntermediatePath(tempFolder, k);
        if (SameFile(output, intermediate) || SameFile(written, intermediate)) {
            platform::MessageBox(&m_form,
                                 QStringLiteral("The output file \"%1\" is a working file of the temp folder. "
                                                "Please specify another output filename.")
                                     .arg(written),
                                 QStringLiteral("Icorrect Filename"), platform::MsgIcon::Information, platform::Ok);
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
        ltvItemData record;
        m_form.ReadTaskRecord(i, WhichAll, record);
        const QString input = QFileInfo(record.FilePath).canonicalFilePath();
        if (input.isEmpty() || FolderPart(input) != temp)
            continue;
        bool numbered = false;
        const int k = NameWithoutExtension(FileNamePart(input)).toInt(&numbered);
        if (numbered && k >= 0 && k < m_rows && SameFile(input, IntermediatePath(tempFolder, k))) {
            platform::MessageBox(&m_form,
                                 QStringLiteral("The input file \"%1\" is a working file of the temp folder. "
                                                "Please choose another Temp Dir in the General Settings.")
                                     .arg(record.FilePath),
                                 QString::fromLatin1(ProductName), platform::MsgIcon::Error, platform::Ok);
            return true;
        }
    }
    return false;
}

EncoderRun::Outcome TJob::RunEncoder(const QStringList& arguments, PositionTracker& tracker, JobStage stage,
                                     double rowDuration) {
    tracker.startRun();
    return m_run.run(m_form.EncoderPath, arguments, [&](const QByteArray& raw) {
        // The chunk ends at its first zero byte.
        const qsizetype zero = raw.indexOf('\0');
        const QString text = QString::fromLocal8Bit(zero < 0 ? raw : raw.first(zero));
        // Memo1 is the scratch text of the last chunk; the parse reads the same text.
        m_form.Memo1->setPlainText(text);
        if (!tracker.take(text))
            return;
        if (stage == JobStage::Conversion)
            QCoreApplication::processEvents();
        ApplyBars(ComputeBars(stage, tracker.runPosition(), rowDuration, m_doneDuration, m_totalDuration),
                  m_form.pgbCurrent, m_form.pgbTotal, m_form.labCurProgress, m_form.labTotalProgress);
    });
}

bool TJob::Convert(const QString& sizeText, QString& tempFolder) {
    m_form.labProcessTitle->setText(QStringLiteral("Prepare (Converting):"));
    m_form.labConvertingFile->setVisible(true);
    m_form.labConvertingFile->clear();
    m_form.labElapsed->clear();
    m_form.labRemaining->clear();
    m_form.pgbCurrent->setValue(0);
    m_form.pgbTotal->setValue(0);
    m_form.labCurProgress->setText(QStringLiteral("0%"));
    m_form.labTotalProgress->setText(QStringLiteral("0%"));
    m_form.panBottomCenter->hide();
    m_form.panBottomLeft->show();
    m_state = State::Running;

    m_doneDuration = 0;
    m_totalDuration = 0;
    m_form.m_elapsedCount = 0;
    m_form.m_remainingEstimate = 0;
    m_form.timerTime->start();

    for (int i = 0; i < m_rows; ++i) {
        ltvItemData record;
        m_form.ReadTaskRecord(i, WhichAll, record);
        m_totalDuration += record.LengthSeconds;
    }

    if (!ResolveTempFolder(tempFolder) || OutputClashesWithIntermediates(tempFolder) ||
        InputIsAnIntermediate(tempFolder)) {
        EndFailed(QString());
        return false;
    }

    // The position text carries over from one row's run to the next.
    PositionTracker tracker(JobStage::Conversion);
    for (int i = 0; i < m_rows; ++i) {
        QCoreApplication::processEvents();
        ltvItemData record;
        m_form.ReadTaskRecord(i, WhichAll, record);
        EncoderRun::Outcome outcome = EncoderRun::Outcome::Killed;
        // A Stop pressed between two runs takes effect before the next one starts.
        if (m_state == State::Running) {
            record.Status = StatusConverting;
            m_form.WriteTaskRecord(i, WhichStatus, record);
            m_form.labConvertingFile->setText(FileNamePart(record.FilePath));
            const QString intermediate = IntermediatePath(tempFolder, i);
            // A file left by an earlier job must not pass for this run's result.
            QFile::remove(intermediate);
            outcome = RunEncoder(ConversionCommand(record.FilePath, intermediate, sizeText).arguments, tracker,
                                 JobStage::Conversion, record.LengthSeconds);
            if (outcome == EncoderRun::Outcome::NotStarted) {
                SetStatus(i, StatusFailed);
                EndFailed(tempFolder);
                ShowStartFailure();
                return false;
            }
        }
        if (m_state == State::StopRequested || outcome == EncoderRun::Outcome::Killed) {
            m_state = State::StopRequested;
            m_form.timerTime->stop();
            SetStatus(i, StatusStop);
            DeleteIntermediates(tempFolder);
            if (!m_closeRequested)
                platform::MessageBox(&m_form, QStringLiteral("The Coversion is canceled."), QStringLiteral("Cancel"),
                                     platform::MsgIcon::Information, platform::Ok);
            ShowOutputPanel();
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
            m_form.pgbCurrent->setValue(0);
            m_form.labCurProgress->setText(QStringLiteral("0%"));
        }
    }
    return true;
}

void TJob::Join(const QString& optionText, const QString& tempFolder) {
    m_form.labProcessTitle->setText(QStringLiteral("Final Step: Joining all files..."));
    m_form.labConvertingFile->hide();
    m_form.panBottomCenter->hide();
    m_form.panBottomLeft->show();
    m_state = State::Running;

    m_totalDuration = 0;
    QList<double> lengths;
    QStringList intermediates;
    for (int i = 0; i < m_rows && m_state == State::Running; ++i) {
        QCoreApplication::processEvents();
        ltvItemData record;
        m_form.ReadTaskRecord(i, WhichAll, record);
        record.Status = StatusJoining;
        m_form.WriteTaskRecord(i, WhichStatus, record);
        m_totalDuration += record.LengthSeconds;
        lengths << record.LengthSeconds;
        intermediates << IntermediatePath(tempFolder, i);
    }

    const QString output = JoiningOutputPath(m_form.edtOutputFile->text(), m_form.opSettingForm->OutputExtension,
                                             m_form.SettingForm->rdbRename->isChecked());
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
        outcome =
            RunEncoder(JoiningCommand(intermediates, working, optionText).arguments, tracker, JobStage::Joining, 0);
        if (outcome == EncoderRun::Outcome::NotStarted) {
            QFile::remove(working);
            EndJoinFailed(tempFolder);
            ShowStartFailure();
            return;
        }
    }
    if (m_state == State::StopRequested || outcome == EncoderRun::Outcome::Killed) {
        m_form.timerTime->stop();
        for (int i = 0; i < m_rows; ++i)
            SetStatus(i, StatusStop);
        DeleteIntermediates(tempFolder);
        if (!working.isEmpty())
            QFile::remove(working);
        if (!m_closeRequested)
            platform::MessageBox(&m_form, QStringLiteral("The Joining is canceled."), QStringLiteral("Cancel"),
                                 platform::MsgIcon::Information, platform::Ok);
        ShowOutputPanel();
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

    m_form.pgbCurrent->setValue(100);
    m_form.pgbTotal->setValue(100);
    m_form.labCurProgress->setText(QStringLiteral("100%"));
    m_form.labTotalProgress->setText(QStringLiteral("100%"));
    m_form.timerTime->stop();
    // The last run has ended: nothing remains, whatever the last tick estimated.
    m_form.m_remainingEstimate = 0;
    m_form.labRemaining->setText(FormatTimeText(0));
    for (int i = 0; i < m_rows; ++i) {
        QCoreApplication::processEvents();
        SetStatus(i, StatusComplete);
        QFile::remove(IntermediatePath(tempFolder, i));
    }
    CompletionActions();
}

void TJob::CompletionActions() {
    const TSettingForm& settings = *m_form.SettingForm;
    if (settings.chkTurnoff->isChecked()) {
        platform::PowerOff();
        m_closeRequested = true;
        return;
    }
    if (settings.chkExit->isChecked()) {
        m_closeRequested = true;
        return;
    }
    if (!m_closeRequested) {
        platform::MessageBox(&m_form, QStringLiteral("The joining is completed successfully."),
                             QStringLiteral("Complete"), platform::MsgIcon::Information, platform::Ok);
        if (settings.chkOpenDir->isChecked())
            platform::ShellOpen(&m_form, FolderPart(m_form.edtOutputFile->text()));
    }
    m_state = State::Idle;
    ShowOutputPanel();
}
