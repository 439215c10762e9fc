#pragma once

#include "FakeEncoder.h"
#include "app/Forms.h"
#include "app/Main.h"
#include "prefs/Settings.h"
#include "profiles/OutputSettings.h"
#include "support/ProgramFolder.h"
#include "tasks/TaskRows.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>

namespace testing {

// A shown main window with its dialogs in a program folder of its own, the scripted encoder as
// kelto.dll (or the real one), and a work folder with blanks in its name for inputs, temp and output.
class JobWindow {
public:
    // Fake: the scripted encoder; None: no kelto.dll; Real: the encoder kelto and the shipped profiles.
    enum Encoder { Fake, None, Real };

    explicit JobWindow(Encoder kind = Fake)
        : forms(CreateForms(prepare(folder, kind), {})), main(forms.MainForm.get()),
          m_work(QDir::tempPath() + QStringLiteral("/tessaly job ü XXXXXX")) {
        if (kind == Fake)
            encoder = std::make_unique<FakeEncoder>(folder);
        main->show();
        main->edtOutputFile->setText(work(QStringLiteral("out/movie.avi")));
        QDir().mkpath(work(QStringLiteral("out")));
        main->opSettingForm->OutputExtension = QStringLiteral(".avi");
        settings()->edtTempDir->setText(work(QStringLiteral("temp dir")));
        settings()->chkOpenDir->setChecked(false);
        settings()->chkExit->setChecked(false);
        settings()->chkTurnoff->setChecked(false);
        settings()->rdbAsk->setChecked(true);
    }

    TSettingForm* settings() const { return main->SettingForm; }
    QString work(const QString& relative) const { return m_work.path() + QLatin1Char('/') + relative; }
    QString temp(int index) const { return work(QStringLiteral("temp dir/%1.avi").arg(index)); }

    // A row for an existing file; the length text gives its seconds.
    void addRow(const QString& path, const QString& length) {
        if (!QFileInfo::exists(path))
            writeFile(path, "input");
        QTreeWidgetItem* row = NewTaskRow(path);
        SetSubItemText(*row, 0, length);
        SetSubItemText(*row, 2, StatusOK);
        main->ltvTask->addTopLevelItem(row);
        main->EnableListButtonsIfRows();
    }
    // `count` rows "in N.avi" of one minute each.
    void addRows(int count) {
        for (int i = 0; i < count; ++i)
            addRow(work(QStringLiteral("in %1.avi").arg(i)), QStringLiteral("00:01:00"));
    }
    QString status(int row) const { return main->ltvTask->topLevelItem(row)->text(3); }
    QStringList statuses() const {
        QStringList result;
        for (int i = 0; i < main->ltvTask->topLevelItemCount(); ++i)
            result << status(i);
        return result;
    }

    // Runs `action` from the event loop, once, right after row `row` first shows `text`.
    void whenStatus(int row, const QString& text, std::function<void()> action) {
        auto fired = std::make_shared<bool>(false);
        QObject::connect(main->ltvTask->model(), &QAbstractItemModel::dataChanged, main, [=, this] {
            if (!*fired && status(row) == text) {
                *fired = true;
                QTimer::singleShot(0, main, action);
            }
        });
    }
    // Runs `action` from the event loop, once, right after the encoder's first output while row `row`
    // shows `text`: the encoder has surely started then.
    void whenOutput(int row, const QString& text, std::function<void()> action) {
        auto fired = std::make_shared<bool>(false);
        QObject::connect(main->Memo1, &QPlainTextEdit::textChanged, main, [=, this] {
            if (!*fired && status(row) == text) {
                *fired = true;
                QTimer::singleShot(0, main, action);
            }
        });
    }
    void stopWhenStatus(int row, const QString& text) {
        whenStatus(row, text, [this] { main->tbtnStopClick(); });
    }

    bool idle() const {
        return main->tbtnStart->isEnabled() && !main->tbtnStop->isEnabled() && main->ltvTask->isEnabled() &&
               main->panBottomLeft->isHidden() && !main->panBottomCenter->isHidden() && !main->findChild<QTimer*>(QStringLiteral("timerTime"));
    }

    ProgramFolder folder;
    TForms forms;
    std::unique_ptr<FakeEncoder> encoder;
    TMainForm* main = nullptr;

private:
    // The program folder as the window must find it when it is created; its executable path.
    static QString prepare(const ProgramFolder& folder, Encoder kind) {
        if (kind == Real) {
            folder.copyShippedProfiles();
            folder.linkEncoder();
        }
        return folder.executablePath();
    }

    QTemporaryDir m_work;
};

} // namespace testing
