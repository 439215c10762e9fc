#pragma once

#include "FakeEncoder.h"
#include "app/Forms.h"
#include "app/Main.h"
#include "job/Job.h"
#include "prefs/Settings.h"
#include "profiles/OutputSettings.h"
#include "support/ProgramFolder.h"
#include "support/ScriptedServices.h"
#include "tasks/TaskRecord.h"
#include "tasks/TaskRows.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>
#include <memory>

#include <unistd.h>

namespace testing {

// A row of the bad-input matrix runs in a window of its own: a program folder prepared before the
// window comes up, the scripted encoder (or none, or the real kelto with the shipped profiles), and a work
// folder with blanks in its name for inputs, temp and output. Every completion action is switched
// on, so a job that wrongly ends well shows as a power-off and a closed window.
class MatrixWindow {
public:
    enum Encoder { Fake, None, Real };

    explicit MatrixWindow(Encoder kind = Fake, const std::function<void(const ProgramFolder&)>& prepare = {})
        : forms(CreateForms(prepared(folder, kind, prepare), {})), main(forms.MainForm.get()),
          m_work(QDir::tempPath() + QStringLiteral("/tessaly matrix ü XXXXXX")) {
        if (kind == Fake)
            encoder = std::make_unique<FakeEncoder>(folder);
        main->show();
        QDir().mkpath(work(QStringLiteral("out")));
        main->edtOutputFile->setText(work(QStringLiteral("out/movie.avi")));
        if (kind != Real)
            main->opSettingForm->OutputExtension = QStringLiteral(".avi");
        settings()->edtTempDir->setText(work(QStringLiteral("temp dir")));
        settings()->chkOpenDir->setChecked(true);
        settings()->chkExit->setChecked(true);
        settings()->chkTurnoff->setChecked(true);
        settings()->rdbAsk->setChecked(true);
    }

    TSettingForm* settings() const { return main->SettingForm; }
    QString work(const QString& relative) const { return m_work.path() + QLatin1Char('/') + relative; }
    QString temp(int index) const { return work(QStringLiteral("temp dir/%1.avi").arg(index)); }
    QString output() const { return main->edtOutputFile->text(); }

    // A row for `path` (written with some bytes when missing) as the probe would list it.
    void addRow(const QString& path, const QString& length = QStringLiteral("00:01:00")) {
        if (!QFileInfo::exists(path))
            writeFile(path, "input " + path.toUtf8());
        QTreeWidgetItem* row = NewTaskRow(path);
        SetSubItemText(*row, 0, length);
        SetSubItemText(*row, 2, StatusOK);
        main->ltvTask->addTopLevelItem(row);
        main->EnableListButtonsIfRows();
    }
    void addRows(int count) {
        for (int i = 0; i < count; ++i)
            addRow(work(QStringLiteral("in %1.avi").arg(i)));
    }
    QStringList inputs() const {
        QStringList paths;
        for (int i = 0; i < main->ltvTask->topLevelItemCount(); ++i)
            paths << main->ltvTask->topLevelItem(i)->text(0);
        return paths;
    }
    QStringList statuses() const {
        QStringList result;
        for (int i = 0; i < main->ltvTask->topLevelItemCount(); ++i)
            result << main->ltvTask->topLevelItem(i)->text(3);
        return result;
    }

    // Runs `action` once from the event loop after the encoder's first output while row `row` shows
    // `status`: the encoder surely runs then.
    void whenOutput(int row, const QString& status, std::function<void()> action) {
        auto fired = std::make_shared<bool>(false);
        QObject::connect(main->Memo1, &QPlainTextEdit::textChanged, main, [=, this] {
            if (!*fired && main->ltvTask->topLevelItem(row)->text(3) == status) {
                *fired = true;
                QTimer::singleShot(0, main, action);
            }
        });
    }

    // What is wrong with the window after a row: empty when it is idle again and nothing was
    // reported as success.
    QString aftermath() const {
        if (!main->isVisible())
            return QStringLiteral("the window closed");
        if (scripted().powerOffCalls != 0)
            return QStringLiteral("the computer was asked to power off");
        for (const ShownMessage& m : scripted().messages)
            if (m.text == QStringLiteral("The joining is completed successfully."))
                return QStringLiteral("success was reported");
        if (!scripted().shellOpened.isEmpty())
            return QStringLiteral("the output folder was opened");
        if (!main->tbtnStart->isEnabled() || main->tbtnStop->isEnabled() || !main->ltvTask->isEnabled())
            return QStringLiteral("the buttons are not idle");
        if (main->panBottomCenter->isHidden() || !main->panBottomLeft->isHidden())
            return QStringLiteral("the progress panel still shows");
        if (main->findChild<QTimer*>(QStringLiteral("timerTime")))
            return QStringLiteral("the elapsed time still runs");
        return QString();
    }

    ProgramFolder folder;
    TForms forms;
    std::unique_ptr<FakeEncoder> encoder;
    TMainForm* main = nullptr;

private:
    static QString prepared(const ProgramFolder& folder, Encoder kind,
                            const std::function<void(const ProgramFolder&)>& prepare) {
        if (kind == Real) {
            folder.copyShippedProfiles();
            folder.linkEncoder();
        }
        if (prepare)
            prepare(folder);
        return folder.executablePath();
    }

    QTemporaryDir m_work;
};

// The files a row must leave as they were: their bytes, or their absence, when kept.
class UntouchedFiles {
public:
    void keep(const QString& path) { m_files.insert(path, snapshot(path)); }
    void keep(const QStringList& paths) {
        for (const QString& path : paths)
            keep(path);
    }
    // The first kept file that changed, or nothing.
    QString changed() const {
        for (auto it = m_files.cbegin(); it != m_files.cend(); ++it)
            if (snapshot(it.key()) != it.value())
                return it.key();
        return QString();
    }

private:
    static std::optional<QByteArray> snapshot(const QString& path) {
        if (!QFileInfo(path).isFile())
            return std::nullopt;
        return readFile(path);
    }
    QHash<QString, std::optional<QByteArray>> m_files;
};

// Root reads and writes whatever the permission bits say.
inline bool RunningAsRoot() {
    return ::geteuid() == 0;
}

// The one message a row shows, as "text|title"; a count other than one shows as all of them.
inline QString OneMessage() {
    QStringList shown;
    for (const ShownMessage& m : scripted().messages)
        shown << m.text + QLatin1Char('|') + m.title;
    return shown.size() == 1 ? shown[0] : QStringLiteral("%1 messages: ").arg(shown.size()) + shown.join(" / ");
}

} // namespace testing
