#include "app/Main.h"

#include "base/Paths.h"
#include "job/Job.h"
#include "prefs/Settings.h"
#include "profiles/OutputSettings.h"
#include "tasks/TimeText.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QTreeWidget>

namespace {
void inform(QWidget* owner, const QString& text, const QString& title) {
    platform::MessageBox(owner, text, title, platform::MsgIcon::Information, platform::Ok);
}
} // namespace

void TMainForm::tbtnStartClick() {
    // Start is disabled while a job runs; a queued click must not start a job inside the job.
    if (m_job)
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

    bool closeAfterJob = false;
    {
        TJob job(*this);
        m_job = &job;
        job.Run();
        m_job = nullptr;
        closeAfterJob = job.closeRequested();
    }
    if (closeAfterJob)
        close();
}

void TMainForm::tbtnStopClick() {
    if (m_job)
        m_job->Stop();
}

void TMainForm::timerTimeTimer() {
    ++m_elapsedCount;
    labElapsed->setText(FormatTimeText(m_elapsedCount));
    m_remainingEstimate = RemainingEstimate(m_elapsedCount, pgbTotal->value(), m_remainingEstimate);
    labRemaining->setText(FormatTimeText(m_remainingEstimate));
}
