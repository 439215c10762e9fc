#include "app/Main.h"

#include "base/Paths.h"
#include "job/Job.h"
#include "platform/JobDesktop.h"
#include "prefs/IniFile.h"
#include "prefs/Preferences.h"
#include "prefs/Settings.h"
#include "profiles/OptionBuilder.h"
#include "profiles/OutputSettings.h"
#include "profiles/ProfileSections.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTimer>
#include <QTreeWidget>

#include <utility>

namespace {
void inform(QWidget* owner, const QString& text, const QString& title) {
    platform::MessageBox(owner, text, title, platform::MsgIcon::Information, platform::Ok);
}
} // namespace

void TMainForm::tbtnStartClick() {
    // Start is disabled while a job or a folder add runs; a queued click must not start a job then.
    if (!m_busy.MayStart())
        return;
    if (ltvTask->topLevelItemCount() < 2) {
        inform(this, QStringLiteral("Please add at least 2 videos to the task for joining."),
               QStringLiteral("Add More Videos"));
        return;
    }
    ltvTask->setFocus();
    const auto refuse = [this](const QString& text, const QString& title) {
        inform(this, text, title);
        edtOutputFile->setFocus();
    };
    const QString folder = FolderPart(edtOutputFile->text());
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return refuse(QStringLiteral("The output path does not exist. Please specify another one."),
                      QStringLiteral("Output path does not exist"));
    if (FileNamePart(edtOutputFile->text()).isEmpty())
        return refuse(QStringLiteral("Please specify the output file."), QStringLiteral("Icorrect Filename"));
    // Checked before the conversion, not found out by the joining at the end of a long job.
    if (!MayWrite(folder))
        return refuse(QStringLiteral("The output path is not writable. Please specify another one."),
                      QStringLiteral("Output path not writable"));
    edtOutputFile->setText(OutputWithExtension(edtOutputFile->text(), opSettingForm->OutputExtension));

    JobRequest request = GatherJobRequest();
    // The one place the file the job writes is decided; the checks, the job's folders and the desktop
    // all take it from here.
    const QString written = WrittenOutputPath(request.Output, request.OutputExtension, request.Rename);
    QStringList inputs;
    for (const JobRow& row : request.Rows)
        inputs << row.FilePath;
    if (const std::optional<OutputRefusal> refusal = RefuseOutput(request.Output, written, inputs))
        return refuse(refusal->text, refusal->title);
    if (!request.CopyStreams)
        return ContinueStart(std::move(request), written);

    // Whether the output can hold the first clip's streams as they are is known from the clip itself:
    // the encoder names its codecs, and the window waits for nothing meanwhile.
    m_checkBusy.emplace(m_busy, TBusyState::Work::Check);
    m_pendingStart.emplace(PendingStart{std::move(request), written});
    m_firstClipCheck = std::make_unique<FirstClipCheck>(this);
    connect(m_firstClipCheck.get(), &FirstClipCheck::identified, this,
            [this](const std::optional<copy_forms::Codecs>& codecs) {
                PendingStart start = std::move(*m_pendingStart);
                DropPendingStart();
                const std::optional<JobMessage> refusal =
                    codecs ? CopyRefusal(start.request.Rows.first().FilePath, *codecs, start.request.OutputExtension,
                                         CopyProfiles())
                           : std::nullopt;
                if (!refusal)
                    return ContinueStart(std::move(start.request), start.written);
                platform::MessageBox(this, refusal->Text, refusal->Title, refusal->Icon, platform::Ok);
                cmbProfile->setFocus();
            });
    m_firstClipCheck->start(EncoderPath, m_pendingStart->request.Rows.first().FilePath);
}

void TMainForm::DropPendingStart() {
    m_checkBusy.reset();
    m_pendingStart.reset();
    // It may be reporting right now.
    if (m_firstClipCheck)
        m_firstClipCheck.release()->deleteLater();
}

QList<CopyProfile> TMainForm::CopyProfiles() const {
    QList<CopyProfile> profiles;
    for (int i = 0; i < cmbProfile->count(); ++i) {
        const TIniFile profile(ProfilePathOf(cmbProfile->itemText(i)));
        if (PresetCopies(profile))
            profiles.append(
                {cmbProfile->itemText(i),
                 QLatin1Char('.') + profile.ReadString(profile::MainSection, profile::TypeKey, profile::DefaultType)});
    }
    return profiles;
}

void TMainForm::ContinueStart(JobRequest request, const QString& written) {
    const QFileInfo existing(request.Output);
    if (existing.exists() && !existing.isDir() && SettingForm->Values().ask) {
        const QString text = QStringLiteral("The output file is existent. Do you want to continue and overwrite it? ") +
                             QStringLiteral("\n\r") +
                             QStringLiteral("Click \"No\" to specify another output filename.");
        if (platform::MessageBox(this, text, QStringLiteral("File Exists"), platform::MsgIcon::Question,
                                 platform::Yes | platform::No) != platform::Yes) {
            edtOutputFile->setFocus();
            return;
        }
    }

    if (const std::optional<JobMessage> message =
            PrepareWork(request, SettingForm->Values().tempDir, prefs::DefaultTempFolder(ProgramFolder), written)) {
        platform::MessageBox(this, message->Text, message->Title, message->Icon, platform::Ok);
        edtOutputFile->setFocus();
        return;
    }
    StartJob(std::move(request), written);
}

JobRequest TMainForm::GatherJobRequest() const {
    JobRequest request;
    for (int i = 0; i < ltvTask->topLevelItemCount(); ++i) {
        ltvItemData record;
        ReadTaskRecord(i, WhichAll, record);
        request.Rows.append({record.FilePath, record.LengthSeconds});
    }
    request.Output = edtOutputFile->text();
    request.OutputExtension = opSettingForm->OutputExtension;
    const GeneralSettings settings = SettingForm->Values();
    request.Rename = settings.rename;
    request.OpenOutputFolder = settings.openDir;
    request.ExitAfterJob = settings.exit;
    request.TurnOffAfterJob = settings.turnOff;
    request.EncoderPath = EncoderPath;
    request.CopyStreams = opSettingForm && ProfileCopies(opSettingForm->Values(), TIniFile(ProfilePath()));
    request.OptionText = BuildEncoderOptions(ProfilePath());
    return request;
}

void TMainForm::StartJob(JobRequest request, const QString& written) {
    const QString output = FileNamePart(written);
    m_job = std::make_unique<TJob>(std::move(request), this);
    TJob* job = m_job.get();
    connect(job, &TJob::rowStatusChanged, this, [this](int row, const QString& status) {
        ltvItemData record;
        ReadTaskRecord(row, WhichAll, record);
        record.Status = status;
        WriteTaskRecord(row, WhichStatus, record);
    });
    connect(job, &TJob::stageShown, this, [this](JobStage stage) {
        const bool converting = stage == JobStage::Conversion;
        labProcessTitle->setText(converting ? QStringLiteral("Prepare (Converting):")
                                            : QStringLiteral("Final Step: Joining all files..."));
        labConvertingFile->setVisible(converting);
        panBottomCenter->hide();
        panBottomLeft->show();
    });
    connect(job, &TJob::convertingFileChanged, labConvertingFile, &QLabel::setText);
    connect(job, &TJob::barsChanged, this, [this](const ShownBars& bars) {
        pgbCurrent->setValue(bars.current);
        pgbTotal->setValue(bars.total);
        labCurProgress->setText(bars.currentText);
        labTotalProgress->setText(bars.totalText);
    });
    connect(job, &TJob::timeChanged, this, [this](const QString& elapsed, const QString& remaining) {
        labElapsed->setText(elapsed);
        labRemaining->setText(remaining);
    });
    // The scratch text takes the newest chunk once per pass of the event loop: laying out every chunk
    // of an encoder that floods its output would hold the window up.
    connect(job, &TJob::encoderOutput, this, [this](const QString& text) {
        if (std::exchange(m_lastChunk, text).isNull())
            QTimer::singleShot(0, this, [this] { Memo1->setPlainText(std::exchange(m_lastChunk, QString())); });
    });
    connect(job, &TJob::ended, this, &TMainForm::JobEnded);
    // The task bar shows the total progress, and with the window elsewhere a notification tells the
    // end; the progress is cleared when the job is released, however it ended.
    m_desktop = std::make_unique<platform::JobOnDesktop>(this, output);
    connect(job, &TJob::barsChanged, this, [this](const ShownBars& bars) { m_desktop->progress(bars.total); });

    Memo1->setUndoRedoEnabled(false);
    SetBusyControls();
    m_jobBusy.emplace(m_busy, TBusyState::Work::Job);
    job->Start();
}

void TMainForm::JobEnded(const JobEnd& end) {
    // The desktop hears of the end before its box waits for the user.
    m_desktop->ended(end.Outcome.Title, end.Outcome.Text);
    if (end.ShowMessage)
        platform::MessageBox(this, end.Outcome.Text, end.Outcome.Title, end.Outcome.Icon, platform::Ok);
    if (!end.FolderToOpen.isEmpty())
        platform::ShellOpen(this, end.FolderToOpen);
    panBottomLeft->hide();
    panBottomCenter->show();
    ReleaseJob();
    SetIdleControls();
    if (end.CloseWindow)
        CloseWithDialogs();
}

void TMainForm::ReleaseJob() {
    m_jobBusy.reset();
    m_desktop.reset();
    // The job may be reporting its end right now; it goes once that is done.
    if (m_job)
        m_job.release()->deleteLater();
}

void TMainForm::tbtnStopClick() {
    if (m_busy.MayStop())
        m_job->Stop();
}
