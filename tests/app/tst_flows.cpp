/*
 * Drives whole user flows through a testing::Window. File choices and folder choices are queued on
 * the scripted services before the click that opens the dialog. initTestCase prepares the shared
 * clips once and init resets the scripted services. cleanup fails any test that leaves a queued
 * answer unused. The helpers click a toolbar button, trigger an item of the task popup menu once
 * the menu has been prepared, select one row and reduce paths to bare file names, so comparisons
 * do not depend on the temporary work folder.
 */
#include "about/About.h"
#include "job/Job.h"
#include "support/Clips.h"
#include "support/ScriptedServices.h"
#include "support/TestMain.h"
#include "support/Window.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTest>

using namespace testing;

namespace {
// Every toolbar button; the expected lists of enabled controls below keep this order, and the idle
// state is this list without tbtnStop.
const QStringList Toolbar{"tbtnAddFile", "tbtnAddDir", "tbtnUp",      "tbtnDown",  "tbtnRemove", "tbtnClear",
                          "tbtnStart",   "tbtnStop",   "tbtnSetting", "tbtnAbout", "tbtnHelp"};

void click(const Window& w, const char* button) {
    QTest::mouseClick(w.button(button), Qt::LeftButton);
}
// An item of the task list's popup menu, as it is after the menu opened.
void pick(const Window& w, const char* item) {
    w.main->ppmTaskPopup();
    w.control<QAction>(item)->trigger();
}
// Selects only row `row`, by a click on it.
void clickRow(const Window& w, int row) {
    // The click lands on the centre of the row's rectangle in viewport coordinates, so a plain
    // click with no modifier leaves that row as the only selection.
    QTreeWidget* list = w.list();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualItemRect(list->topLevelItem(row)).center());
}
// The part after the last "/", so "clips/A.avi" gives "A.avi".
QStringList names(const QStringList& paths) {
    QStringList result;
    for (const QString& path : paths)
        result << path.section(QLatin1Char('/'), -1);
    return result;
}
} // namespace

// Whole flows as a user drives them: clicks on the toolbar, items of the task list's menu, the
// dialogs' buttons; checked by what the window shows, the messages and the files.
class TestFlows : public QObject {
    Q_OBJECT

private slots:
    // Creates the shared Clips instance before any test, so it exists before the first copyVideo.
    void initTestCase() { Clips::get(); }
    void init() { scripted().reset(); }
    // An answer still queued means some dialog the flow was scripted to open never took it.
    void cleanup() { QCOMPARE(scripted().pendingAnswers(), 0); }

    void addMoveRemoveClear() {
        Window w;
        QStringList clips;
        for (const char* name : {"A.avi", "B.avi", "C.avi", "D.avi"}) {
            // Each clip gets a path in the window's work folder and a copy of the AVI sample, so
            // the rows added from it are real files.
            clips << w.work(QStringLiteral("clips/") + QLatin1String(name));
            Clips::get().copyVideo(QStringLiteral("avi"), clips.last());
        }
        // With an empty list only adding, settings, about and help are enabled.
        QCOMPARE(enabledControls(*w.main, Toolbar),
                 (QStringList{"tbtnAddFile", "tbtnAddDir", "tbtnSetting", "tbtnAbout", "tbtnHelp"}));

        // The open dialog hands the first chosen file over last.
        scripted().chooseFilesNext(clips.mid(0, 3));
        click(w, "tbtnAddFile");
        QCOMPARE(scripted().openRequests.value(0).filter, w.main->OpenDialog1.filter);
        // Chosen in the order A, B, C, the files arrive as B, C, A.
        QCOMPARE(names(w.inputs()), (QStringList{"B.avi", "C.avi", "A.avi"}));
        QCOMPARE(w.statuses(), QStringList(3, StatusOK));
        // The welcome panel stays hidden once the list has rows.
        QVERIFY(w.control<QWidget>("panltvTask")->isHidden());
        QStringList idle = Toolbar;
        idle.removeOne(QStringLiteral("tbtnStop"));
        QCOMPARE(enabledControls(*w.main, Toolbar), idle);

        // Row 2 holds A.avi; two Up clicks bring it to the top, and Down then puts it back below
        // B.avi.
        clickRow(w, 2);
        click(w, "tbtnUp");
        click(w, "tbtnUp");
        QCOMPARE(names(w.inputs()), (QStringList{"A.avi", "B.avi", "C.avi"}));
        click(w, "tbtnDown");
        QCOMPARE(names(w.inputs()), (QStringList{"B.avi", "A.avi", "C.avi"}));

        scripted().chooseFilesNext({clips[3]});
        // The menu item takes the next queued choice just as the toolbar button did and appends
        // D.avi after the rows already there.
        pick(w, "AddFiles1");
        QCOMPARE(names(w.inputs()), (QStringList{"B.avi", "A.avi", "C.avi", "D.avi"}));
        clickRow(w, 1);
        // Row 1 holds A.avi, which is clips[0], so that is the one path handed to the shell.
        pick(w, "Open1");
        QCOMPARE(scripted().shellOpened, QStringList{clips[0]});
        // Remove1 acts on the same selected row, so A.avi goes.
        pick(w, "Remove1");
        QCOMPARE(names(w.inputs()), (QStringList{"B.avi", "C.avi", "D.avi"}));
        clickRow(w, 0);
        // Row 0 is B.avi now, so the toolbar's Remove leaves C.avi and D.avi.
        click(w, "tbtnRemove");
        QCOMPARE(names(w.inputs()), (QStringList{"C.avi", "D.avi"}));

        click(w, "tbtnClear");
        // The emptied list stays in place of the welcome panel.
        QCOMPARE(w.inputs(), QStringList());
        QVERIFY(w.control<QWidget>("panltvTask")->isHidden());
        QCOMPARE(enabledControls(*w.main, Toolbar),
                 (QStringList{"tbtnAddFile", "tbtnAddDir", "tbtnSetting", "tbtnAbout", "tbtnHelp"}));

        // A folder's files follow one by one; the list takes no other change meanwhile.
        scripted().chooseFolderNext(w.work(QStringLiteral("clips")));
        pick(w, "AddDirectorys1");
        // While the folder's files are being added, every button that changes the list is
        // disabled.
        QCOMPARE(enabledControls(*w.main, Toolbar), (QStringList{"tbtnSetting", "tbtnAbout", "tbtnHelp"}));
        // QTRY_COMPARE waits, since the rows arrive one by one after the click returns; they come
        // in name order, A.avi to D.avi.
        QTRY_COMPARE(names(w.inputs()), (QStringList{"A.avi", "B.avi", "C.avi", "D.avi"}));
        QTRY_COMPARE(enabledControls(*w.main, Toolbar), idle);
        pick(w, "Clear1");
        QCOMPARE(w.inputs(), QStringList());
        // No message was shown at any step of the flow.
        QVERIFY(scripted().messages.isEmpty());
    }

    void startToComplete() {
        Window w;
        w.encoder->script(AllWell);
        // Two rows, both to be converted and then joined into the output file.
        w.addRows(2);
        click(w, "tbtnStart");
        // Waits until the job has ended, so every check below sees the finished state.
        w.awaitJob();
        QCOMPARE(w.statuses(), QStringList(2, StatusComplete));
        // The text and the caption of the one message, joined by "|".
        QCOMPARE(OneMessage(), QStringLiteral("The joining is completed successfully.|Complete"));
        // The scripted encoder writes its arguments: the output is the joining run's.
        QCOMPARE(readFile(w.output()->text()), w.encoder->runs().last().join(QChar(0x1f)).toUtf8());
        // The total progress reaches 100 only once the last run is done.
        QCOMPARE(w.control<QProgressBar>("pgbTotal")->value(), 100);
        QCOMPARE(w.control<QLabel>("labProcessTitle")->text(), QStringLiteral("Final Step: Joining all files..."));
        // The last run has ended: nothing remains.
        QCOMPARE(w.control<QLabel>("labRemaining")->text(), QStringLiteral("00:00:00"));
        QVERIFY(w.idle());
    }

    void startThenStop() {
        Window w;
        // The first run prints one position line and then does not end, so the job waits in its
        // converting stage until Stop is clicked; the runs after it follow AllWell.
        w.encoder->script("[run 1]\nprint Pos: 1.0s\\r\nhang\n" + AllWell);
        w.addRows(2);
        QStringList busy, stage;
        bool clockRuns = false;
        // The callback runs when the row at index 1 shows StatusConverting; the state is captured
        // there, mid-job, before Stop is clicked from inside it.
        w.whenOutput(1, StatusConverting, [&] {
            busy = enabledControls(*w.main, Toolbar + QStringList{"ltvTask"});
            stage = QStringList{w.control<QLabel>("labProcessTitle")->text(),
                                w.control<QLabel>("labConvertingFile")->text()};
            clockRuns = w.main->findChild<QTimer*>(QStringLiteral("timerTime"))->isActive();
            click(w, "tbtnStop");
        });
        click(w, "tbtnStart");
        w.awaitJob();
        // ltvTask is among the controls checked but not in the result, so the task list itself is
        // disabled during the job.
        QCOMPARE(busy, (QStringList{"tbtnStop", "tbtnAbout", "tbtnHelp"}));
        QCOMPARE(stage, (QStringList{"Prepare (Converting):", "in 1.avi"}));
        QVERIFY(clockRuns);
        // The row that was converting ends as Stop; the other row was never started and stays
        // Waiting.
        QCOMPARE(w.statuses(), (QStringList{StatusWaiting, StatusStop}));
        QCOMPARE(OneMessage(), QStringLiteral("The Coversion is canceled.|Cancel"));
        // A cancelled job leaves neither an output file nor anything in the temporary folder.
        QVERIFY(!QFileInfo::exists(w.output()->text()));
        QCOMPARE(w.leftInTemp(), QStringList());
        QVERIFY(w.idle());
    }

    // Each dialog opens from its button centred over the main window, which stays disabled until the
    // dialog hides, by its button, its close box or Escape; it hides, so the next opening shows the
    // same dialog.
    void dialogsOverTheMainWindow_data() {
        // "closer": a button of the dialog, "close box" or "Escape".
        testing::columns<QString, QString, QString>({"opener", "dialog", "closer"});
        // Three passes over the same three dialogs: the empty closer uses the dialog's own button,
        // named by the third argument of row.
        for (const char* closer : {"", "close box", "Escape"}) {
            const auto row = [closer](const char* opener, const char* dialog, const char* button) {
                // The row's name and its closer column both show what closes the dialog, for
                // example "AboutForm, btnOK" or "SettingForm, Escape".
                const QString by = *closer ? QString::fromLatin1(closer) : QString::fromLatin1(button);
                QTest::addRow("%s, %s", dialog, qPrintable(by)) << opener << dialog << by;
            };
            row("tbtnAbout", "AboutForm", "btnOK");
            row("bbtnSetting", "opSettingForm", "btnCancel");
            row("tbtnSetting", "SettingForm", "btnOK");
        }
    }
    void dialogsOverTheMainWindow() {
        QFETCH(QString, opener);
        QFETCH(QString, dialog);
        QFETCH(QString, closer);
        Window w;
        QVERIFY(QTest::qWaitForWindowExposed(w.main));
        // The dialogs are found by object name, so the data rows name them the same way.
        const QList<QDialog*> dialogs{w.forms.AboutForm.get(), w.forms.opSettingForm.get(), w.forms.SettingForm.get()};
        const auto found =
            std::find_if(dialogs.begin(), dialogs.end(), [&](const QDialog* d) { return d->objectName() == dialog; });
        QVERIFY(found != dialogs.end());
        // A QPointer becomes null if the dialog is deleted, so QVERIFY(shown) fails cleanly
        // instead of using a dangling pointer.
        const QPointer<QDialog> shown = *found;
        // The second round opens the same dialog object again, which holds only if closing it hid
        // it rather than deleting it.
        for (int round = 0; round < 2; ++round) {
            QTest::mouseClick(w.control<QAbstractButton>(qPrintable(opener)), Qt::LeftButton);
            QVERIFY(shown->isVisible());
            QVERIFY(!w.main->isEnabled());
            QVERIFY(QTest::qWaitForWindowExposed(shown));
            // The frames' centres may differ by up to 2 pixels in total, for example 1 across and
            // 1 down.
            const QPoint offset = shown->frameGeometry().center() - w.main->frameGeometry().center();
            QVERIFY2(offset.manhattanLength() <= 2,
                     qPrintable(QStringLiteral("off by %1,%2").arg(offset.x()).arg(offset.y())));
            // close() returns true only when the dialog accepted the close event.
            if (closer == QStringLiteral("close box"))
                QVERIFY(shown->close());
            else if (closer == QStringLiteral("Escape"))
                QTest::keyClick(shown, Qt::Key_Escape);
            else
                QTest::mouseClick(testing::control<QAbstractButton>(*shown, qPrintable(closer)), Qt::LeftButton);
            QVERIFY(shown);
            QVERIFY(shown->isHidden());
            QVERIFY(w.main->isEnabled());
        }
        QVERIFY(scripted().messages.isEmpty());
    }
};

TESSALY_TEST_MAIN(TestFlows)
#include "tst_flows.moc"
