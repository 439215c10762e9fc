#include "app/Main.h"

#include "base/Paths.h"
#include "job/Job.h"
#include "platform/JobDesktop.h"
#include "prefs/Settings.h"
#include "profiles/OutputSettings.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QTreeWidget>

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
    const QString folder = FolderPart(edtOutputFile->text());
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        inform(this, QStringLiteral("The output path does not exist. Please specify another one."),
               QStringLiteral("Output path does not exist"));
        edtOutputFile->setFocus();
        return;
    }
    if (FileNamePart(edtOutputFile->text()).isEmpty()) {
        inform(this, QStringLiteral("Please specify the output file."), QStringLiteral("Icorrect Filename"));
        edtOutputFile->setFocus();
        return;
    }
    // Checked before the conversion, not found out by the joining at the end of a long job.
    if (!MayWrite(folder)) {
        inform(this, QStringLiteral("The output path is not writable. Please specify another one."),
               QStringLiteral("Output path not writable"));
        edtOutputFile->setFocus();
        return;
    }
    edtOutputFile->setText(OutputWithExtension(edtOutputFile->text(), opSettingForm->OutputExtension));
    const QString output = edtOutputFile->text();

    // The encoder would overwrite an input while still reading it.
    const QString written =
        JoiningOutputPath(output, opSettingForm->OutputExtension, SettingForm->rdbRename->isChecked());
    for (int i = 0; i < ltvTask->topLevelItemCount(); ++i) {
        ltvItemData record;
        ReadTaskRecord(i, WhichAll, record);
        if (SameFile(record.FilePath, output) || SameFile(record.FilePath, written)) {
            inform(this,
                   QStringLiteral("The output file \"%1\" is one of the input files. Please specify another output "
                                  "filename.")
                       .arg(SameFile(record.FilePath, output) ? output : written),
                   QStringLiteral("Icorrect Filename"));
            edtOutputFile->setFocus();
            return;
        }
    }

    if (QFileInfo(written).isFile() && !MayWrite(written)) {
        inform(
            this,
            QStringLiteral("The output file \"%1\" is read-only. Please specify another output filename.").arg(written),
            QStringLiteral("Icorrect Filename"));
        edtOutputFile->setFocus();
        return;
    }

    const QFileInfo existing(output);
    if (existing.exists() && !existing.isDir() && SettingForm->rdbAsk->isChecked()) {
        const QString text = QStringLiteral("The output file is existent. Do you want to continue and overwrite it? ") +
                             QStringLiteral("\n\r") +
                             QStringLiteral("Click \"No\" to specify another output filename.");
        if (platform::MessageBox(this, text, QStringLiteral("File Exists"), platform::MsgIcon::Question,
                                 platform::Yes | platform::No) != platform::Yes) {
            edtOutputFile->setFocus();
            return;
        }
    }

    if (RunJob(GatherJobRequest()))
        close();
}

JobRequest TMainForm::GatherJobRequest() const {
    JobRequest request;
    for (int i = 0; i < ltvTask->topLevelItemCount(); ++i) {
        ltvItemData record;
        ReadTaskRecord(i, WhichAll, record);
        request.Rows.append({record.FilePath, record.LengthSeconds});
    }
    request.TempFolderText = SettingForm->edtTempDir->text();
    request.ProgramFolder = ProgramFolder;
    request.Output = edtOutputFile->text();
    request.OutputExtension = opSettingForm->OutputExtension;
    request.Rename = SettingForm->rdbRename->isChecked();
    request.OpenOutputFolder = SettingForm->chkOpenDir->isChecked();
    request.ExitAfterJob = SettingForm->chkExit->isChecked();
    request.TurnOffAfterJob = SettingForm->chkTurnoff->isChecked();
    request.EncoderPath = EncoderPath;
    request.SizeText = BuildOutputSize(ProfilePath());
    request.OptionText = BuildEncoderOptions(ProfilePath());
    return request;
}

bool TMainForm::RunJob(const JobRequest& request) {
    TJob job(request, this);
    connect(&job, &TJob::rowStatusChanged, this, [this](int row, const QString& status) {
        ltvItemData record;
        ReadTaskRecord(row, WhichAll, record);
        record.Status = status;
        WriteTaskRecord(row, WhichStatus, record);
    });
    connect(&job, &TJob::stageShown, this, [this](JobStage stage) {
        const bool converting = stage == JobStage::Conversion;
        labProcessTitle->setText(converting ? QStringLiteral("Prepare (Converting):")
                                            : QStringLiteral("Final Step: Joining all files..."));
        labConvertingFile->setVisible(converting);
        panBottomCenter->hide();
        panBottomLeft->show();
    });
    connect(&job, &TJob::convertingFileChanged, labConvertingFile, &QLabel::setText);
    connect(&job, &TJob::barsChanged, this, [this](const ShownBars& bars) {
        pgbCurrent->setValue(bars.current);
        pgbTotal->setValue(bars.total);
        labCurProgress->setText(bars.currentText);
        labTotalProgress->setText(bars.totalText);
    });
    connect(&job, &TJob::timeChanged, this, [this](const QString& elapsed, const QString& remaining) {
        labElapsed->setText(elapsed);
        labRemaining->setText(remaining);
    });
    connect(&job, &TJob::encoderOutput, Memo1, &QPlainTextEdit::setPlainText);
    connect(&job, &TJob::stageEnded, this, [this] {
        panBottomLeft->hide();
        panBottomCenter->show();
    });
    // The task bar shows the total progress; with the window elsewhere, a notification tells the end
    // before its box. The progress is cleared when `desktop` goes, however the job ended.
    platform::JobOnDesktop desktop(
        this, FileNamePart(JoiningOutputPath(request.Output, request.OutputExtension, request.Rename)));
    connect(&job, &TJob::barsChanged, this, [&desktop](const ShownBars& bars) { desktop.progress(bars.total); });
    connect(&job, &TJob::messageShown, this, [&desktop](const JobMessage& m) { desktop.ended(m.Title, m.Text); });
    connect(&job, &TJob::messageShown, this, [this](const JobMessage& message) {
        platform::MessageBox(this, message.Text, message.Title, message.Icon, platform::Ok);
    });
    connect(&job, &TJob::outputFolderOpened, this,
            [this](const QString& folder) { platform::ShellOpen(this, folder); });

    Memo1->setUndoRedoEnabled(false);
    SetBusyControls();
    {
        const TBusyState::Scope busy = m_busy.Enter(TBusyState::Work::Job);
        m_job = &job;
        job.Run();
        m_job = nullptr;
    }
    SetIdleControls();
    return job.closeRequested();
}

void TMainForm::tbtnStopClick() {
    if (m_busy.MayStop() && m_job)
        m_job->Stop();
}
