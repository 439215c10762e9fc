#include "app/Forms.h"
#include "app/Main.h"
#include "support/Clips.h"
#include "support/TestMain.h"
#include "support/Window.h"
#include "tasks/TaskRows.h"

#include <QAction>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>

#include <clocale>

using namespace testing;

namespace {
QString selectionText(const TMainForm& w) {
    QString text;
    for (int i = 0; i < taskList(w)->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = taskList(w)->topLevelItem(i);
        text += SubItemText(*row, 3) + (row->isSelected() ? QStringLiteral("* ") : QStringLiteral(" "));
    }
    return text.trimmed();
}

const QStringList ListButtons{"tbtnUp", "tbtnDown", "tbtnRemove", "tbtnClear", "tbtnStart"};

bool listButtonsEnabled(const TMainForm& w, bool enabled) {
    return enabledControls(w, ListButtons) == (enabled ? ListButtons : QStringList());
}

void pressKey(TMainForm& w, Qt::Key key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(taskList(w), &press);
}

// A folder of clips named as asked (each a copy of the .avi clip).
QStringList makeClips(const QString& folder, const QStringList& names) {
    QStringList paths;
    for (const QString& name : names) {
        paths << folder + QLatin1Char('/') + name;
        Clips::get().copyVideo(QStringLiteral("avi"), paths.last());
    }
    return paths;
}
} // namespace

class TestTaskList : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { Clips::get(); }
    void init() { scripted().reset(); }
    void cleanup() { QCOMPARE(scripted().pendingAnswers(), qsizetype(0)); }

    // Real files of every container: the Length and Size texts the probe gives, and one message for
    // the files that cannot be added while the others are.
    void probedFiles() {
        ProgramFolder folder;
        TForms forms = CreateForms(folder.executablePath(), {});
        TMainForm& w = *forms.MainForm;
        const Clips& clips = Clips::get();
        QStringList chosen;
        for (const QString& ext : clips.videoExtensions())
            chosen << clips.video(ext);
        chosen << clips.audioOnly() << clips.textNamedAvi() << clips.zeroBytes()
               << folder.path(QStringLiteral("missing.avi"));
        scripted().chooseFilesNext(chosen);
        w.tbtnAddFileClick();

        QStringList expected = chosen.mid(1, 6) + QStringList{chosen.first()};
        QCOMPARE(rowPaths(w), expected);
        for (int i = 0; i < taskList(w)->topLevelItemCount(); ++i) {
            ltvItemData record;
            w.ReadTaskRecord(i, WhichAll, record);
            QCOMPARE(record.FrameSize, QStringLiteral("64x48"));
            QVERIFY2(record.LengthSeconds >= 0.9 && record.LengthSeconds <= 1.2, qPrintable(record.LengthText));
            QVERIFY(record.LengthText.startsWith(QStringLiteral("00:00:01")));
            QCOMPARE(record.Status, StatusOK);
            QCOMPARE(record.Title, QStringLiteral("clip"));
        }
        QCOMPARE(scripted().messages.size(), 1);
        const testing::ShownMessage& m = scripted().messages.first();
        QCOMPARE(m.title, QStringLiteral("Files Not Added"));
        QCOMPARE(m.text, QStringLiteral("The following files have not been added to the Task List:\n\n") +
                             clips.audioOnly() + QStringLiteral(" - the file holds no picture.\n") +
                             clips.textNamedAvi() + QStringLiteral(" - the length of the video cannot be read.\n") +
                             clips.zeroBytes() + QStringLiteral(" - the file is empty.\n") +
                             folder.path(QStringLiteral("missing.avi")) +
                             QStringLiteral(" - the file cannot be opened."));
        QCOMPARE(m.icon, platform::MsgIcon::Information);
        QCOMPARE(m.buttons, platform::MsgButtons(platform::Ok));
        QVERIFY(listButtonsEnabled(w, true));
        QVERIFY(control<QWidget>(w, "panltvTask")->isHidden());
    }

    void onlyUnreadableFiles() {
        ProgramFolder folder;
        TForms forms = CreateForms(folder.executablePath(), {});
        TMainForm& w = *forms.MainForm;
        w.AddTaskFile(Clips::get().zeroBytes());
        QCOMPARE(taskList(w)->topLevelItemCount(), 0);
        QCOMPARE(scripted().messages.size(), 1);
        QCOMPARE(scripted().messages.first().title, QStringLiteral("File Not Added"));
        // Adding again is no duplicate: the row did not stay.
        w.AddTaskFile(Clips::get().zeroBytes());
        QCOMPARE(scripted().messages.size(), 2);
        QCOMPARE(scripted().messages.last().title, QStringLiteral("File Not Added"));
    }

    // Names outside ASCII are probed and added whatever character set the process's locale names.
    void nonAsciiName_data() {
        QTest::addColumn<QByteArray>("ctype");
        QTest::addColumn<QString>("name");
        for (const char* ctype : {"C", "C.UTF-8", "de_DE.UTF-8"}) {
            for (const QString& name : {QStringLiteral("Gr\u00f6\u00dfe.avi"), QStringLiteral("\u00e9.mp4"),
                                        QStringLiteral("\u00e9t\u00e9 \u4e2d.avi")})
                QTest::addRow("%s %s", ctype, qPrintable(name)) << QByteArray(ctype) << name;
        }
    }
    void nonAsciiName() {
        QFETCH(QByteArray, ctype);
        QFETCH(QString, name);
        const QByteArray before = setlocale(LC_CTYPE, nullptr);
        if (!setlocale(LC_CTYPE, ctype.constData()))
            QSKIP("this locale is not installed");
        const auto restore = qScopeGuard([&] { setlocale(LC_CTYPE, before.constData()); });
        ProgramFolder folder;
        const QStringList paths = makeClips(folder.path(QStringLiteral("v")), {name});
        TForms forms = CreateForms(folder.executablePath(), {});
        forms.MainForm->AddTaskFile(paths[0]);
        QCOMPARE(rowPaths(*forms.MainForm), paths);
        QCOMPARE(SubItemText(*taskList(*forms.MainForm)->topLevelItem(0), 1), QStringLiteral("64x48"));
        QVERIFY(scripted().messages.isEmpty());
    }

    void duplicateQuestion() {
        ProgramFolder folder;
        const QStringList paths = makeClips(folder.path(QStringLiteral("v")), {"a.avi", "A.avi"});
        TForms forms = CreateForms(folder.executablePath(), {});
        TMainForm& w = *forms.MainForm;
        w.AddTaskFile(paths[0]);
        scripted().answerNext(platform::No);
        w.AddTaskFile(paths[0]);
        QCOMPARE(rowPaths(w), QStringList{paths[0]});
        QCOMPARE(scripted().messages.size(), 1);
        const testing::ShownMessage& m = scripted().messages.first();
        QCOMPARE(m.title, QStringLiteral("Already Listed"));
        QCOMPARE(m.text,
                 QStringLiteral("This file has been added to the Task List already. Are you sure to add it again?"));
        QCOMPARE(m.icon, platform::MsgIcon::Question);
        QCOMPARE(m.buttons, platform::MsgButtons(platform::Yes | platform::No));

        scripted().answerNext(platform::Yes);
        w.AddTaskFile(paths[0]);
        QCOMPARE(rowPaths(w), (QStringList{paths[0], paths[0]}));
        w.AddTaskFile(paths[1]); // another letter case: no question
        QCOMPARE(scripted().messages.size(), 2);

        // One of the two equal rows removed: the other still counts.
        taskList(w)->topLevelItem(0)->setSelected(true);
        w.tbtnRemoveClick();
        scripted().answerNext(platform::No);
        w.AddTaskFile(paths[0]);
        QCOMPARE(scripted().messages.size(), 3);
        w.tbtnClearClick();
        w.AddTaskFile(paths[0]);
        QCOMPARE(scripted().messages.size(), 3);
        QCOMPARE(rowPaths(w), QStringList{paths[0]});
    }

    void addFilesDialog() {
        ProgramFolder folder;
        const QStringList paths = makeClips(folder.path(QStringLiteral("v")), {"a.avi", "b.avi", "c.avi"});
        TForms forms = CreateForms(folder.executablePath(), {});
        TMainForm& w = *forms.MainForm;
        w.tbtnAddFileClick(); // cancelled
        QCOMPARE(taskList(w)->topLevelItemCount(), 0);
        QVERIFY(listButtonsEnabled(w, false));
        QVERIFY(!control<QWidget>(w, "panltvTask")->isHidden());
        scripted().chooseFilesNext(paths);
        w.tbtnAddFileClick();
        QCOMPARE(rowPaths(w), (QStringList{paths[1], paths[2], paths[0]}));
        QCOMPARE(scripted().openRequests.size(), 2);
        QCOMPARE(scripted().openRequests.last().filterIndex, 0);
        QVERIFY(scripted().openRequests.last().filter.startsWith(QStringLiteral("All Support Files")));
        QVERIFY(listButtonsEnabled(w, true));
    }

    void upAndDown_data() {
        QTest::addColumn<bool>("up");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<QString>("expected");
        QTest::newRow("up A* B* C") << true << QList<int>{0, 1} << "B* A C";
        QTest::newRow("up A B* C*") << true << QList<int>{1, 2} << "B* C* A";
        QTest::newRow("up A* B C*") << true << QList<int>{0, 2} << "A* C* B";
        QTest::newRow("up none") << true << QList<int>{} << "A B C";
        QTest::newRow("down A* B* C") << false << QList<int>{0, 1} << "C A* B*";
        QTest::newRow("down A B* C*") << false << QList<int>{1, 2} << "A C B*";
        QTest::newRow("down A* B C*") << false << QList<int>{0, 2} << "B A* C*";
        QTest::newRow("down none") << false << QList<int>{} << "A B C";
    }
    void upAndDown() {
        QFETCH(bool, up);
        QFETCH(QList<int>, selected);
        QFETCH(QString, expected);
        ProgramFolder folder;
        const QStringList paths = makeClips(folder.path(QStringLiteral("v")), {"A.avi", "B.avi", "C.avi"});
        TForms forms = CreateForms(folder.executablePath(), {});
        TMainForm& w = *forms.MainForm;
        for (const QString& path : paths)
            w.AddTaskFile(path);
        taskList(w)->setCurrentItem(taskList(w)->topLevelItem(1), 0, QItemSelectionModel::NoUpdate);
        for (int row : selected)
            taskList(w)->topLevelItem(row)->setSelected(true);
        up ? w.tbtnUpClick() : w.tbtnDownClick();
        QCOMPARE(selectionText(w), expected);
        QCOMPARE(taskList(w)->currentIndex().row(), 1);
        // Every text of a row went with it.
        for (int i = 0; i < 3; ++i) {
            ltvItemData record;
            w.ReadTaskRecord(i, WhichAll, record);
            QCOMPARE(record.FilePath, folder.path(QStringLiteral("v/")) + record.Title + QStringLiteral(".avi"));
            QCOMPARE(record.FrameSize, QStringLiteral("64x48"));
        }
    }

    void removeClearAndKeys() {
        ProgramFolder folder;
        const QStringList paths = makeClips(folder.path(QStringLiteral("v")), {"A.avi", "B.avi", "C.avi", "D.avi"});
        TForms forms = CreateForms(folder.executablePath(), {});
        TMainForm& w = *forms.MainForm;
        for (const QString& path : paths)
            w.AddTaskFile(path);
        w.EnableListButtonsIfRows();
        w.tbtnRemoveClick(); // nothing selected
        QCOMPARE(taskList(w)->topLevelItemCount(), 4);
        taskList(w)->topLevelItem(3)->setSelected(true);
        taskList(w)->topLevelItem(1)->setSelected(true);
        pressKey(w, Qt::Key_Delete);
        QCOMPARE(selectionText(w), QStringLiteral("A C"));
        QVERIFY(listButtonsEnabled(w, true));
        pressKey(w, Qt::Key_Backspace);
        QCOMPARE(taskList(w)->topLevelItemCount(), 0);
        QVERIFY(listButtonsEnabled(w, false));
        QVERIFY(control<QWidget>(w, "panltvTask")->isHidden());
        QVERIFY(scripted().messages.isEmpty());

        w.AddTaskFile(paths[0]);
        w.EnableListButtonsIfRows();
        taskList(w)->topLevelItem(0)->setSelected(true);
        w.tbtnRemoveClick();
        QVERIFY(listButtonsEnabled(w, false));
        QVERIFY(control<QWidget>(w, "panltvTask")->isHidden());
    }

    void openAndMenu() {
        ProgramFolder folder;
        const QStringList paths = makeClips(folder.path(QStringLiteral("v")), {"A.avi", "B.avi", "C.avi"});
        TForms forms = CreateForms(folder.executablePath(), {});
        TMainForm& w = *forms.MainForm;
        w.ppmTaskPopup();
        QCOMPARE(enabledControls(w, {"Open1", "AddFiles1", "AddDirectorys1", "Remove1", "Clear1"}),
                 (QStringList{"AddFiles1", "AddDirectorys1"}));
        for (const QString& path : paths)
            w.AddTaskFile(path);
        w.ltvTaskDblClick();
        QVERIFY(scripted().shellOpened.isEmpty());
        w.ppmTaskPopup();
        QCOMPARE(enabledControls(w, {"Open1", "Remove1", "Clear1"}), QStringList{"Clear1"});
        taskList(w)->topLevelItem(2)->setSelected(true);
        taskList(w)->topLevelItem(1)->setSelected(true);
        w.ppmTaskPopup();
        QCOMPARE(enabledControls(w, {"Open1", "Remove1", "Clear1"}), (QStringList{"Open1", "Remove1", "Clear1"}));
        menuAction(w, "Open1")->trigger();
        QCOMPARE(scripted().shellOpened, QStringList{paths[1]});
    }

    void resizeSpreadsTheWidth() {
        ProgramFolder folder;
        TForms forms = CreateForms(folder.executablePath(), {});
        TMainForm& w = *forms.MainForm;
        const auto resizeTo = [&w](int width) {
            const QSize old = taskList(w)->size();
            taskList(w)->resize(width, 300);
            QResizeEvent event(taskList(w)->size(), old);
            QCoreApplication::sendEvent(taskList(w), &event);
        };
        const auto widths = [&w] {
            QList<int> list;
            for (int c = 0; c < 4; ++c)
                list << taskList(w)->columnWidth(c);
            return list;
        };
        QCOMPARE(widths(), (QList<int>{350, 90, 80, 150}));
        resizeTo(662); // the first resize compares with 562
        QCOMPARE(widths(), (QList<int>{399, 107, 95, 169}));
        resizeTo(662);
        QCOMPARE(widths(), (QList<int>{399, 107, 95, 169}));
        resizeTo(562);
        QCOMPARE(widths(), (QList<int>{350, 90, 80, 150}));
    }

    void addFolder() {
        ProgramFolder folder;
        const QString v = folder.path(QStringLiteral("v"));
        makeClips(v, {"b.wmv", "A.avi", ".hidden.avi", "d.avi/inner.avi", "e.MPEG"});
        testing::writeFile(v + QStringLiteral("/c.txt"), "text");
        TForms forms = CreateForms(folder.executablePath(), {});
        TMainForm& w = *forms.MainForm;
        w.tbtnAddDirClick(); // cancelled
        QCOMPARE(taskList(w)->topLevelItemCount(), 0);
        QVERIFY(!control<QWidget>(w, "panltvTask")->isHidden());
        scripted().chooseFolderNext(folder.path(QStringLiteral("v/d.avi")));
        scripted().chooseFolderNext(v);
        const auto addFolder = [&] {
            w.tbtnAddDirClick();
            // The files follow one by one from the event loop.
            QTRY_VERIFY(control<QToolButton>(w, "tbtnAddDir")->isEnabled());
        };
        addFolder();
        addFolder();
        QCOMPARE(scripted().folderTitles, QStringList(3, QStringLiteral("Add a directory to the Task List")));
        QCOMPARE(rowPaths(w), (QStringList{v + "/d.avi/inner.avi", v + "/A.avi", v + "/b.wmv", v + "/e.MPEG"}));
        QVERIFY(listButtonsEnabled(w, true));

        // A folder without supported files adds nothing and leaves the welcome panel alone.
        ProgramFolder other;
        const QString empty = other.path(QStringLiteral("empty"));
        testing::writeFile(empty + QStringLiteral("/notes.txt"), "x");
        TForms second = CreateForms(other.executablePath(), {});
        second.MainForm->AddTaskFolder(empty);
        QCOMPARE(taskList(*second.MainForm)->topLevelItemCount(), 0);
        QVERIFY(!control<QWidget>(*second.MainForm, "panltvTask")->isHidden());
    }

    // While a folder is being added events run, but nothing else may change the list or start a job.
    void folderAddLocksTheList() {
        ProgramFolder folder;
        const QString v = folder.path(QStringLiteral("v"));
        const QStringList paths = makeClips(v, {"a.avi", "b.avi", "c.avi"});
        const QStringList extra = makeClips(folder.path(QStringLiteral("x")), {"x.avi"});
        TForms forms = CreateForms(folder.executablePath(), {});
        TMainForm& w = *forms.MainForm;
        bool ran = false;
        QTimer::singleShot(0, &w, [&] {
            ran = true;
            QCOMPARE(enabledControls(w, QStringList{"tbtnAddFile", "tbtnAddDir"} + ListButtons), QStringList());
            w.tbtnClearClick();
            pressKey(w, Qt::Key_Backspace);
            w.HandleDroppedFiles(extra);
            w.tbtnAddFileClick();
            w.tbtnAddDirClick();
            w.ppmTaskPopup();
            QCOMPARE(enabledControls(w, {"AddFiles1", "Clear1"}), QStringList());
        });
        w.AddTaskFolder(v);
        QTRY_COMPARE(rowPaths(w), paths);
        QVERIFY(ran);
        QVERIFY(scripted().openRequests.isEmpty());
        QVERIFY(scripted().folderTitles.isEmpty());
        // The states from before came back, and the list buttons are on for the new rows.
        QTRY_COMPARE(enabledControls(w, {"tbtnAddFile", "tbtnAddDir"}), (QStringList{"tbtnAddFile", "tbtnAddDir"}));
        QVERIFY(listButtonsEnabled(w, true));
    }

    void drops() {
        ProgramFolder folder;
        const QString v = folder.path(QStringLiteral("v"));
        makeClips(v, {"b.avi", "a.mpg"});
        const QString w1 = folder.path(QStringLiteral("w"));
        const QStringList single = makeClips(w1, {"z.avi", ".hidden.avi", "x.flv"});
        // Longer than the 253 characters a drop once kept.
        const QString deep = folder.path(QString(120, QLatin1Char('d')) + QLatin1Char('/') +
                                         QString(140, QLatin1Char('e')) + QStringLiteral(".avi"));
        Clips::get().copyVideo(QStringLiteral("avi"), deep);
        QVERIFY(deep.size() > 253);
        TForms forms = CreateForms(folder.executablePath(), {});
        TMainForm& w = *forms.MainForm;

        w.HandleDroppedFiles({single[0], v, single[2], folder.path(QStringLiteral("nothing.avi")), single[1], deep});
        QTRY_COMPARE(rowPaths(w), (QStringList{single[0], v + "/a.mpg", v + "/b.avi", single[1], deep}));
        QTRY_COMPARE(scripted().messages.size(), 1); // nothing.avi cannot be opened
        QVERIFY(scripted().messages.first().text.contains(folder.path(QStringLiteral("nothing.avi"))));
        QVERIFY(listButtonsEnabled(w, true));

        // During a job the list control is off and a drop changes nothing.
        taskList(w)->setEnabled(false);
        w.HandleDroppedFiles({v});
        QCOMPARE(taskList(w)->topLevelItemCount(), 5);
    }

    void dropEvents() {
        ProgramFolder folder;
        const QStringList paths = makeClips(folder.path(QStringLiteral("v")), {"a b.avi"});
        TForms forms = CreateForms(folder.executablePath(), {});
        TMainForm& w = *forms.MainForm;
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(paths[0]), QUrl(QStringLiteral("https://example.org/c.avi"))});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&w, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&w, &drop);
        // The drop returns at once, so the drag source does not wait; the adds follow from the loop.
        QVERIFY(rowPaths(w).isEmpty());
        QTRY_COMPARE(rowPaths(w), paths);

        taskList(w)->setEnabled(false);
        QDragEnterEvent refused(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&w, &refused);
        QVERIFY(!refused.isAccepted());
    }

    void commandLine() {
        ProgramFolder folder;
        const QString v = folder.path(QStringLiteral("v"));
        makeClips(v, {"b.avi", "a.avi"});
        const QStringList files = makeClips(folder.path(QStringLiteral("f")), {"one.wmv", "list.tmp.avi"});
        testing::writeFile(folder.path(QStringLiteral("f/notes.txt")), "x");
        const QString dashed = makeClips(folder.path(QStringLiteral("f")), {"-o.avi"}).first();
        // A name whose bytes are no UTF-8 text arrives with replacement characters.
        const QString undecodable = folder.path(QStringLiteral("f/\ufffd\ufffd.avi"));
        const QString before = QDir::currentPath();
        QDir::setCurrent(folder.path(QStringLiteral("f")));
        TForms forms = CreateForms(folder.executablePath(),
                                   {files[1], folder.path(QStringLiteral("f/notes.txt")), v,
                                    folder.path(QStringLiteral("missing.avi")), files[0], "-o.avi", undecodable});
        QDir::setCurrent(before);
        TMainForm& w = *forms.MainForm;
        // A relative name becomes the whole path, so it never reaches the encoder as an option.
        QCOMPARE(rowPaths(w), (QStringList{files[1], v + "/a.avi", v + "/b.avi", files[0], dashed}));
        QVERIFY(listButtonsEnabled(w, true));
        QVERIFY(control<QWidget>(w, "panltvTask")->isHidden());
        QTRY_COMPARE(OneMessage(), QStringLiteral("The following file has not been added to the Task List:\n\n") +
                                       undecodable +
                                       QStringLiteral(" - its name is not valid UTF-8 text; rename the file to add "
                                                      "it.|File Not Added"));
    }

    void listFile() {
        ProgramFolder folder;
        const QString v = folder.path(QStringLiteral("v"));
        const QStringList clips = makeClips(v, {"b.avi", "a.avi"});
        const QString list = folder.path(QStringLiteral("LIST.TMP"));
        testing::writeFile(
            list,
            (clips[0] + "\r\n" + v + "\n" + folder.path("gone.avi") + "\n" + Clips::get().zeroBytes() + "\n").toUtf8());
        // The list file's folder line holds b.avi again; the other arguments are ignored.
        scripted().answerNext(platform::Yes);
        TForms forms = CreateForms(folder.executablePath(), {list, clips[1]});
        TMainForm& w = *forms.MainForm;
        QCOMPARE(rowPaths(w), (QStringList{clips[0], v + "/a.avi", v + "/b.avi"}));
        QVERIFY(QFile::exists(list));
        // The question came at once; the message waits until the window is up.
        QCOMPARE(scripted().messages.size(), 1);
        QCOMPARE(scripted().messages.first().title, QStringLiteral("Already Listed"));
        QTRY_COMPARE(scripted().messages.size(), 2);
        QCOMPARE(scripted().messages.last().text,
                 QStringLiteral("The following file has not been added to the Task List:\n\n") +
                     Clips::get().zeroBytes() + QStringLiteral(" - the file is empty."));
    }

    void unreadableListFile() {
        ProgramFolder folder;
        const QStringList clips = makeClips(folder.path(QStringLiteral("v")), {"a.avi"});
        const QString list = folder.path(QStringLiteral("gone.TMP"));
        TForms forms = CreateForms(folder.executablePath(), {list, clips[0]});
        TMainForm& w = *forms.MainForm;
        QCOMPARE(taskList(w)->topLevelItemCount(), 0);
        QVERIFY(!control<QWidget>(w, "panltvTask")->isHidden());
        QVERIFY(scripted().messages.isEmpty());
        QTRY_COMPARE(scripted().messages.size(), 1);
        const testing::ShownMessage& m = scripted().messages.first();
        QCOMPARE(m.title, QStringLiteral("List File Unreadable"));
        QCOMPARE(m.text, QStringLiteral("The list file ") + list +
                             QStringLiteral(" cannot be read (No such file or directory). No files have been "
                                            "added from it."));
        QCOMPARE(m.icon, platform::MsgIcon::Information);
        QCOMPARE(m.owner, &w);
    }
};

TESSALY_TEST_MAIN(TestTaskList)
#include "tst_task_list.moc"
