/*
 * Qt Test cases for the main window's task list. Rows come from the add dialogs, folders, drops,
 * the command line and list files. The tests cover the duplicate question, moving, removing and
 * clearing rows, the context menu, column widths, sorting and the clip pictures made in the
 * background. Each test builds a Program, a fresh program folder whose windows are not shown, and
 * calls the main form's slots directly. It then checks the rows and what the scripted desktop
 * recorded. init empties the script before each test, and cleanup fails a test that left queued
 * answers nobody asked for.
 */
#include "app/Forms.h"
#include "app/Main.h"
#include "support/Clips.h"
#include "support/TestMain.h"
#include "support/Window.h"
#include "tasks/ClipPictures.h"
#include "tasks/TaskRows.h"

#include <QAction>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>

#include <clocale>

#include <sys/stat.h>

using namespace testing;

namespace {
// Builds one line from each row's sub-item 3 text, with a star after selected rows. Rows A, B and
// C with A and C selected give "A* B C*"; trimmed() drops the final blank.
QString selectionText(const TMainForm& w) {
    QString text;
    for (int i = 0; i < taskList(w)->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = taskList(w)->topLevelItem(i);
        text += SubItemText(*row, 3) + (row->isSelected() ? QStringLiteral("* ") : QStringLiteral(" "));
    }
    return text.trimmed();
}

// The buttons that should be on exactly when the list has rows and no folder add is running.
const QStringList ListButtons{"tbtnUp", "tbtnDown", "tbtnRemove", "tbtnClear", "tbtnStart"};

// True only when all five buttons are on (for true) or all are off (for false). A mix is false
// either way.
bool listButtonsEnabled(const TMainForm& w, bool enabled) {
    return enabledControls(w, ListButtons) == (enabled ? ListButtons : QStringList());
}

// Only a key press is sent, straight to the list, which is enough for its Delete and Backspace
// handling.
void pressKey(TMainForm& w, Qt::Key key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(taskList(w), &press);
}

// A folder of clips named as asked (each a copy of the .avi clip).
QStringList makeClips(const QString& folder, const QStringList& names) {
    // Names may hold a subfolder, as in "d.avi/inner.avi". Paths come back in the order of
    // `names`.
    QStringList paths;
    for (const QString& name : names) {
        paths << folder + QLatin1Char('/') + name;
        Clips::get().copyVideo(QStringLiteral("avi"), paths.last());
    }
    return paths;
}

// Stops the executable when no picture maker exists, because every picture test depends on one.
TClipPictures* pictureMaker(const TMainForm& w) {
    auto* found = w.findChild<TClipPictures*>();
    if (!found)
        qFatal("the task list makes no pictures");
    return found;
}

// Icons are always rendered at PictureMadeBox size, so two icons compare pixel by pixel at one
// size.
QImage rowIcon(const QTreeWidgetItem* row) {
    return row->icon(0).pixmap(PictureMadeBox).toImage();
}

bool showsPlainIcon(const QTreeWidgetItem* row) {
    return rowIcon(row) == PlainClipIcon().pixmap(PictureMadeBox).toImage();
}

// The size of the picture a row shows inside the clear box around it.
QSize pictureSize(const QTreeWidgetItem* row) {
    // The bounding box of all pixels that are not fully transparent. A null QRect united with a
    // pixel gives that pixel, so a fully clear icon gives an invalid, empty size.
    const QImage icon = rowIcon(row);
    QRect drawn;
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x)
            if (qAlpha(icon.pixel(x, y)) > 0)
                drawn |= QRect(x, y, 1, 1);
    return drawn.size();
}

// Puts a named pipe nobody writes in place of the listed clip at `path`: the ffmpeg that opens it for
// the picture waits until it is ended.
bool hangOnOpen(const QString& path) {
    // The remove comes first because mkfifo fails when the path exists. A reader that opens a FIFO
    // blocks until some writer opens it, and none ever does here.
    return QFile::remove(path) && ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

// The file names of the rows, in list order.
QStringList rowNames(const TMainForm& w) {
    QStringList names;
    for (const QString& path : rowPaths(w))
        names << QFileInfo(path).fileName();
    return names;
}
} // namespace

class TestTaskList : public QObject {
    Q_OBJECT

private slots:
    // Loads the shared clip set once before the first test, so no test pays for building it.
    void initTestCase() { Clips::get(); }
    void init() { scripted().reset(); }
    // An answer left in the queue means a question the test expected never came.
    void cleanup() { QCOMPARE(scripted().pendingAnswers(), qsizetype(0)); }

    // Real files of every container: the Length and Size texts the probe gives, and one message for
    // the files that cannot be added while the others are.
    void probedFiles() {
        // Program alone shows no window; the add dialog's answer comes from the script.
        Program p;
        TMainForm& w = *p.main;
        const Clips& clips = Clips::get();
        QStringList chosen;
        for (const QString& ext : clips.videoExtensions())
            chosen << clips.video(ext);
        chosen << clips.audioOnly() << clips.textNamedAvi() << clips.zeroBytes()
               << p.folder.path(QStringLiteral("missing.avi"));
        scripted().chooseFilesNext(chosen);
        w.tbtnAddFileClick();

        // The rows are the videos only: the second to the seventh chosen file, then the first. The
        // four failing files after them leave no row.
        QStringList expected = chosen.mid(1, 6) + QStringList{chosen.first()};
        QCOMPARE(rowPaths(w), expected);
        for (int i = 0; i < taskList(w)->topLevelItemCount(); ++i) {
            ltvItemData record;
            w.ReadTaskRecord(i, WhichAll, record);
            QCOMPARE(record.FrameSize, QStringLiteral("64x48"));
            // A range around one second rather than an exact value, since each container reports
            // the length in its own way.
            QVERIFY2(record.LengthSeconds >= 0.9 && record.LengthSeconds <= 1.2, qPrintable(record.LengthText));
            QCOMPARE(record.Status, StatusOK);
            QCOMPARE(record.Title, QStringLiteral("clip"));
        }
        // All four failures come in one message, one line each, in the order they were chosen.
        QCOMPARE(scripted().messages.size(), 1);
        const testing::ShownMessage& m = scripted().messages.first();
        QCOMPARE(m.title, QStringLiteral("Files Not Added"));
        QCOMPARE(m.text, QStringLiteral("The following files have not been added to the Task List:\n\n") +
                             clips.audioOnly() + QStringLiteral(" - the file holds no picture.\n") +
                             clips.textNamedAvi() + QStringLiteral(" - the length of the video cannot be read.\n") +
                             clips.zeroBytes() + QStringLiteral(" - the file is empty.\n") +
                             p.folder.path(QStringLiteral("missing.avi")) +
                             QStringLiteral(" - the file cannot be opened."));
        QCOMPARE(m.icon, platform::MsgIcon::Information);
    }

    // Adding a file that failed once again is no duplicate: its row did not stay.
    void onlyUnreadableFiles() {
        Program p;
        // The failed file left no row, so the second add asks no duplicate question and fails
        // again on its own.
        p.main->AddTaskFile(Clips::get().zeroBytes());
        p.main->AddTaskFile(Clips::get().zeroBytes());
        QCOMPARE(taskList(*p.main)->topLevelItemCount(), 0);
        QCOMPARE(scripted().messages.size(), 2);
        QCOMPARE(scripted().messages.last().title, QStringLiteral("File Not Added"));
    }

    // Names outside ASCII are probed and added whatever character set the process's locale names.
    void nonAsciiName_data() {
        QTest::addColumn<QByteArray>("ctype");
        for (const char* ctype : {"C", "C.UTF-8", "de_DE.UTF-8"})
            QTest::newRow(ctype) << QByteArray(ctype);
    }
    void nonAsciiName() {
        QFETCH(QByteArray, ctype);
        // The string setlocale returns may be overwritten by the next call, so it is copied into a
        // QByteArray first.
        const QByteArray before = setlocale(LC_CTYPE, nullptr);
        if (!setlocale(LC_CTYPE, ctype.constData()))
            QSKIP("this locale is not installed");
        // The scope guard restores the locale even when a QCOMPARE below returns early.
        const auto restore = qScopeGuard([&] { setlocale(LC_CTYPE, before.constData()); });
        Program p;
        const QStringList paths =
            makeClips(p.folder.path(QStringLiteral("v")), {"Gr\u00f6\u00dfe \u00e9t\u00e9 \u4e2d.avi"});
        p.main->AddTaskFile(paths[0]);
        QCOMPARE(rowPaths(*p.main), paths);
        QCOMPARE(SubItemText(*taskList(*p.main)->topLevelItem(0), 1), QStringLiteral("64x48"));
        QVERIFY(scripted().messages.isEmpty());
    }

    void duplicateQuestion() {
        Program p;
        TMainForm& w = *p.main;
        // The two names differ only in letter case.
        const QStringList paths = makeClips(p.folder.path(QStringLiteral("v")), {"a.avi", "A.avi"});
        w.AddTaskFile(paths[0]);
        // No keeps the list as it was.
        scripted().answerNext(platform::No);
        w.AddTaskFile(paths[0]);
        QCOMPARE(rowPaths(w), QStringList{paths[0]});
        QCOMPARE(scripted().messages.size(), 1);
        QCOMPARE(OneMessage(), QStringLiteral("This file has been added to the Task List already. Are you sure to add "
                                              "it again?|Already Listed"));
        QCOMPARE(scripted().messages[0].icon, platform::MsgIcon::Question);

        scripted().answerNext(platform::Yes);
        w.AddTaskFile(paths[0]);
        QCOMPARE(rowPaths(w), (QStringList{paths[0], paths[0]}));
        // The duplicate check compares paths with letter case, so A.avi asks nothing.
        w.AddTaskFile(paths[1]); // another letter case: no question
        QCOMPARE(scripted().messages.size(), 2);

        // One of the two equal rows removed, the other still counts; removed or cleared, none does.
        for (const bool question : {true, false}) {
            taskList(w)->topLevelItem(0)->setSelected(true);
            w.tbtnRemoveClick();
            if (question)
                scripted().answerNext(platform::No);
            w.AddTaskFile(paths[0]);
        }
        w.tbtnClearClick();
        w.AddTaskFile(paths[0]);
        QCOMPARE(scripted().messages.size(), 3);
        QCOMPARE(rowPaths(w), QStringList{paths[0]});
    }

    void upAndDown_data() {
        // Which rows move where is the move plan's (tst_task_rules); here the list applies it.
        testing::columns<bool, QList<int>, QString>({"up", "selected", "expected"});
        // A is already at the top and stays, while C passes B. Moving down, C stays last and A
        // passes B.
        QTest::newRow("up A* B C*") << true << QList<int>{0, 2} << "A* C* B";
        QTest::newRow("down A* B C*") << false << QList<int>{0, 2} << "B A* C*";
    }
    void upAndDown() {
        QFETCH(bool, up);
        QFETCH(QList<int>, selected);
        Program p;
        TMainForm& w = *p.main;
        for (const QString& path : makeClips(p.folder.path(QStringLiteral("v")), {"A.avi", "B.avi", "C.avi"}))
            w.AddTaskFile(path);
        // Row 1 becomes current without being selected, so the test can check the current row
        // stays at 1 after the move.
        taskList(w)->setCurrentItem(taskList(w)->topLevelItem(1), 0, QItemSelectionModel::NoUpdate);
        for (int row : selected)
            taskList(w)->topLevelItem(row)->setSelected(true);
        up ? w.tbtnUpClick() : w.tbtnDownClick();
        QTEST(selectionText(w), "expected");
        QCOMPARE(taskList(w)->currentIndex().row(), 1);
        // Every text of a row went with it.
        for (int i = 0; i < 3; ++i) {
            ltvItemData record;
            w.ReadTaskRecord(i, WhichAll, record);
            // Path and title must still match on each row, which shows whole rows moved and not
            // single cells.
            QCOMPARE(record.FilePath, p.folder.path(QStringLiteral("v/")) + record.Title + QStringLiteral(".avi"));
            QCOMPARE(record.FrameSize, QStringLiteral("64x48"));
        }
    }

    void removeClearAndKeys() {
        Program p;
        TMainForm& w = *p.main;
        const QStringList paths = makeClips(p.folder.path(QStringLiteral("v")), {"A.avi", "B.avi", "C.avi", "D.avi"});
        for (const QString& path : paths)
            w.AddTaskFile(path);
        // Turns the buttons on from the rows, so the checks below start with them on.
        w.EnableListButtonsIfRows();
        // With nothing selected, Remove leaves all four rows.
        w.tbtnRemoveClick(); // nothing selected
        QCOMPARE(taskList(w)->topLevelItemCount(), 4);
        taskList(w)->topLevelItem(3)->setSelected(true);
        taskList(w)->topLevelItem(1)->setSelected(true);
        // Delete removes the selected B and D, leaving A and C with nothing selected.
        pressKey(w, Qt::Key_Delete);
        QCOMPARE(selectionText(w), QStringLiteral("A C"));
        QVERIFY(listButtonsEnabled(w, true));
        // Backspace empties the list even with no row selected.
        pressKey(w, Qt::Key_Backspace);
        QCOMPARE(taskList(w)->topLevelItemCount(), 0);
        QVERIFY(listButtonsEnabled(w, false));
        // Once rows were listed, the welcome panel stays hidden even when the list is empty again.
        QVERIFY(control<QWidget>(w, "panltvTask")->isHidden());

        w.AddTaskFile(paths[0]);
        w.EnableListButtonsIfRows();
        taskList(w)->topLevelItem(0)->setSelected(true);
        // Removing the last row with Remove turns the list buttons off, just as Backspace did
        // above.
        w.tbtnRemoveClick();
        QVERIFY(listButtonsEnabled(w, false));
        QVERIFY(control<QWidget>(w, "panltvTask")->isHidden());
    }

    void openAndMenu() {
        Program p;
        TMainForm& w = *p.main;
        const QStringList paths = makeClips(p.folder.path(QStringLiteral("v")), {"A.avi", "B.avi", "C.avi"});
        // On an empty list, only the two add items of the menu are on.
        w.ppmTaskPopup();
        QCOMPARE(enabledControls(w, {"Open1", "AddFiles1", "AddDirectorys1", "Remove1", "Clear1"}),
                 (QStringList{"AddFiles1", "AddDirectorys1"}));
        for (const QString& path : paths)
            w.AddTaskFile(path);
        // A double-click with no row selected opens nothing in the shell.
        w.ltvTaskDblClick();
        QVERIFY(scripted().shellOpened.isEmpty());
        w.ppmTaskPopup();
        // With rows but no selection, Open and Remove stay off.
        QCOMPARE(enabledControls(w, {"Open1", "Remove1", "Clear1", "SortbyName1", "SortbyRecordingTime1"}),
                 (QStringList{"Clear1", "SortbyName1", "SortbyRecordingTime1"}));
        taskList(w)->topLevelItem(2)->setSelected(true);
        taskList(w)->topLevelItem(1)->setSelected(true);
        w.ppmTaskPopup();
        QCOMPARE(enabledControls(w, {"Open1", "Remove1", "Clear1"}), (QStringList{"Open1", "Remove1", "Clear1"}));
        // Only B, the upper selected row, is opened, even though C was selected first.
        menuAction(w, "Open1")->trigger();
        QCOMPARE(scripted().shellOpened, QStringList{paths[1]});
    }

    void resizeSpreadsTheWidth() {
        Program p;
        TMainForm& w = *p.main;
        // The list is not shown, so the resize event is sent by hand with the old size.
        const auto resizeTo = [&w](int width) {
            const QSize old = taskList(w)->size();
            taskList(w)->resize(width, 300);
            QResizeEvent event(taskList(w)->size(), old);
            QCoreApplication::sendEvent(taskList(w), &event);
        };
        const auto widths = [&w] {
            QList<int> list;
            for (int c = 0; c < 3; ++c)
                list << taskList(w)->columnWidth(c);
            return list;
        };
        resizeTo(662); // the first resize compares with 562
        QCOMPARE(widths(), (QList<int>{399, 107, 95}));
        // The same width again changes nothing, so the widths follow from the width alone and do
        // not grow with each event.
        resizeTo(662);
        QCOMPARE(widths(), (QList<int>{399, 107, 95}));
        // Going back to 562 gives the starting widths again.
        resizeTo(562);
        QCOMPARE(widths(), (QList<int>{350, 90, 80}));
    }

    // On screen "Status" reaches the right edge of the list, at first and when the window grows, and
    // no scroll bar across shows; the rows are as tall as the pictures.
    void theListFitsItsWidth() {
        Program p;
        TMainForm& w = *p.main;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        for (const QString& path : makeClips(p.folder.path(QStringLiteral("v")), {"a.avi", "b.avi"}))
            w.AddTaskFile(path);
        QTreeWidget* list = taskList(w);
        // "Fits" means the four columns together fill the viewport exactly and no horizontal
        // scroll bar shows.
        const auto fits = [list] {
            int total = 0;
            for (int c = 0; c < 4; ++c)
                total += list->columnWidth(c);
            return total == list->viewport()->width() && !list->horizontalScrollBar()->isVisible();
        };
        // QTRY waits, because the shown window lays out from the event loop.
        QTRY_VERIFY(fits());
        const int status = list->columnWidth(3);
        w.resize(w.width() + 100, w.height());
        QTRY_VERIFY(fits());
        // The Status column takes the extra width.
        QVERIFY(list->columnWidth(3) > status);
        QVERIFY(list->visualItemRect(list->topLevelItem(1)).height() >= PictureBox.height());
    }

    // Each row shows a frame from a tenth of the way in, upright and at its clip's shape, made in the
    // background; a clip whose picture cannot be made keeps the plain icon without a word. The picture
    // is kept in the user's cache: the clip listed again shows it at once, changed it is made anew.
    void pictures_data() {
        // Each row gives the output file's name, the ffmpeg arguments that make the clip, an
        // optional change ("turn" or "break"), the expected picture size and the colour expected
        // in its middle.
        testing::columns<QString, QStringList, QString, QSize, QColor>({"name", "made", "change", "picture", "middle"});
        // The picture is taken at 0.2 s, a tenth of two seconds, which is past the 0.1 s fade, so
        // it shows full red. 160x90 is 16:9, and at a height of 96 that is about 170 wide.
        dataRow("wide, fading in from black", "wide.mp4",
                QStringList{"-f", "lavfi", "-i", "color=c=red:s=160x90:r=25:d=2,fade=t=in:st=0:d=0.1", "-c:v", "mpeg4"},
                "", QSize(170, 96), QColor(Qt::red));
        // Square pixels would give 720x576. With a pixel aspect of 64/45 the frame shows 1024 wide
        // (720 × 64 / 45), which is 16:9, so the box is the same as for the wide clip.
        dataRow("wide DVD frame of narrow pixels", "dvd.mpg",
                QStringList{"-f", "lavfi", "-i", "color=c=blue:s=720x576:r=25:d=1,setsar=64/45", "-c:v", "mpeg2video",
                            "-f", "mpeg"},
                "", QSize(170, 96), QColor(Qt::blue));
        // With the rotate tag the clip stands upright at 90x160. At a height of 96 that is 96 × 90
        // / 160 = 54 wide.
        dataRow("filmed turned", "turned.mp4",
                QStringList{"-f", "lavfi", "-i", "color=c=lime:s=160x90:r=25:d=1", "-c:v", "libx264"}, "turn",
                QSize(54, 96), QColor(Qt::green));
        // An invalid size and colour mean the row must keep the plain icon.
        dataRow("frames destroyed after the header", "broken.avi",
                QStringList{"-f", "lavfi", "-i", "testsrc=size=64x48:rate=25:duration=1", "-c:v", "mpeg4"}, "break",
                QSize(), QColor());
    }
    void pictures() {
        QFETCH(QString, name);
        QFETCH(QStringList, made);
        QFETCH(QString, change);
        QFETCH(QSize, picture);
        QFETCH(QColor, middle);
        Program p;
        const QString path = p.folder.path(QStringLiteral("v/") + name);
        if (change == QLatin1String("turn")) {
            MakeClip(made, path + QStringLiteral(".upright.mp4"));
            // The turn is only a tag in the container, copied without re-encoding, so the picture
            // maker has to read the tag itself.
            MakeClip({"-i", path + QStringLiteral(".upright.mp4"), "-c", "copy", "-metadata:s:v:0", "rotate=90"}, path);
        } else {
            MakeClip(made, path);
        }
        if (change == QLatin1String("break")) {
            // The AVI's header stays, so the row is listed; its frames become zeros.
            QByteArray bytes = readFile(path);
            // +12 skips the "movi" tag (4 bytes) and the first chunk's id and size (8 bytes), so
            // zeros fill everything from the first frame's data up to the index.
            const qsizetype frames = bytes.indexOf("movi") + 12;
            bytes.replace(frames, bytes.indexOf("idx1") - frames, QByteArray(bytes.indexOf("idx1") - frames, '\0'));
            testing::writeFile(path, bytes);
        }
        p.main->AddTaskFile(path);
        QTreeWidgetItem* row = taskList(*p.main)->topLevelItem(0);
        QVERIFY(row);
        // Right after the add the row still shows the plain icon, because the picture comes later.
        QVERIFY(showsPlainIcon(row));
        QTRY_COMPARE(pictureMaker(*p.main)->Pending(), 0);
        // A failed picture gives no message.
        QVERIFY(scripted().messages.isEmpty());
        if (!picture.isValid()) {
            QVERIFY(showsPlainIcon(row));
            return;
        }
        QCOMPARE(pictureSize(row), picture);
        // The middle pixel must be close to the expected colour: the three channel differences
        // must add up to less than 90.
        const QColor shown = rowIcon(row).pixelColor(PictureMadeBox.width() / 2, PictureMadeBox.height() / 2);
        QVERIFY2(qAbs(shown.red() - middle.red()) + qAbs(shown.green() - middle.green()) +
                         qAbs(shown.blue() - middle.blue()) <
                     90,
                 qPrintable(shown.name()));

        // A second Program uses the same user cache, because the cache folder is set once per test
        // executable, so the picture is there without new work.
        Program again;
        again.main->AddTaskFile(path);
        QCOMPARE(pictureMaker(*again.main)->Pending(), 0);
        QCOMPARE(rowIcon(taskList(*again.main)->topLevelItem(0)), rowIcon(row));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // A change time one minute later no longer matches the cached picture.
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
        file.close();
        // The same path is already listed in `again`, so the duplicate question comes and gets
        // Yes.
        scripted().answerNext(platform::Yes);
        again.main->AddTaskFile(path);
        // One pending picture means it is made again rather than taken from the cache.
        QCOMPARE(pictureMaker(*again.main)->Pending(), 1);
    }

    // Fifty rows at once: every row is there before any picture, and the window answers while the
    // pictures come one after another. A row removed meanwhile gets none, and its ffmpeg ends.
    void picturesComeWhileTheListAnswers() {
        Program p;
        TMainForm& w = *p.main;
        QStringList names;
        for (int i = 0; i < 50; ++i)
            names << QStringLiteral("c%1.avi").arg(i);
        const QStringList paths = makeClips(p.folder.path(QStringLiteral("v")), names);
        scripted().chooseFilesNext(paths);
        w.tbtnAddFileClick();
        QTreeWidget* list = taskList(w);
        TClipPictures* making = pictureMaker(w);
        QCOMPARE(list->topLevelItemCount(), 50);
        // All fifty rows are in and fifty pictures pending before the event loop runs once.
        QCOMPARE(making->Pending(), 50);

        int arrived = 0;
        bool answeredBetween = false;
        connect(making, &TClipPictures::pictureReady, this, [&arrived] { ++arrived; });
        QTimer pass;
        // Every 5 ms this notes whether some pictures had arrived while others were still pending.
        // That would not be seen if the pictures were made in one blocking run.
        connect(&pass, &QTimer::timeout, this, [&] { answeredBetween |= arrived > 0 && making->Pending() > 0; });
        pass.start(5);
        // The first row's picture (the dialog's second file) is being made and never ends by itself;
        // the last row's (the dialog's first file) waits to be made.
        QVERIFY(hangOnOpen(paths[1]));
        // The trailing blank stops "c1.avi" from matching "c10.avi" to "c19.avi" (see
        // processesMentioning).
        QTRY_VERIFY(!processesMentioning(paths[1] + QLatin1Char(' ')).isEmpty());
        // Row 0 is the hanging clip and row 49 the waiting one, per the comment above. Removing
        // them must stop one ffmpeg and keep the other from starting.
        list->topLevelItem(0)->setSelected(true);
        list->topLevelItem(49)->setSelected(true);
        w.tbtnRemoveClick();
        QCOMPARE(list->topLevelItemCount(), 48);
        QTRY_VERIFY(processesMentioning(paths[1] + QLatin1Char(' ')).isEmpty());
        // The long timeout leaves room for 48 ffmpeg runs one after another.
        QTRY_COMPARE_WITH_TIMEOUT(making->Pending(), 0, 120000);
        QVERIFY(answeredBetween);
        // The two removed rows never deliver a picture.
        QCOMPARE(arrived, 48);
        for (int i = 0; i < 48; ++i)
            QCOMPARE(pictureSize(list->topLevelItem(i)), QSize(128, 96));
    }

    // Closing the window ends the pictures still being made: no ffmpeg is left running.
    void picturesStopWithTheWindow() {
        Program p;
        TMainForm& w = *p.main;
        w.show();
        const QString folder = p.folder.path(QStringLiteral("closing"));
        for (const QString& path : makeClips(folder, {"a.avi", "b.avi", "c.avi"})) {
            w.AddTaskFile(path);
            // The FIFO replaces each clip only after it is added, so the probe reads the real file
            // and only the picture's ffmpeg blocks.
            QVERIFY(hangOnOpen(path));
        }
        QTRY_VERIFY(!processesMentioning(folder).isEmpty());
        QVERIFY(w.close());
        // The pending count is zero right after close, before the processes have gone.
        QCOMPARE(pictureMaker(w)->Pending(), 0);
        QTRY_COMPARE(processesMentioning(folder), QStringList());
    }

    // Both sorts are stable and keep the selection with its rows; the recording time is the container's
    // where it names one, else the file's last change.
    void sorts_data() {
        testing::columns<QString, QStringList>({"action", "order"});
        // Natural order puts clip2 before clip10. Ties in letter case keep the added order, which
        // puts a.avi before A.mov.
        dataRow("by name, as people count", "SortbyName1",
                QStringList{"a.avi", "A.mov", "b.mp4", "clip2.mkv", "clip10.avi"});
        // clip2.mkv's container time is earliest. clip10.avi's file time falls before the equal
        // times of b.mp4 and A.mov, which keep their added order, and a.avi's ICRD is latest.
        dataRow("by recording time, equal times as they were", "SortbyRecordingTime1",
                QStringList{"clip2.mkv", "clip10.avi", "b.mp4", "A.mov", "a.avi"});
    }
    void sorts() {
        QFETCH(QString, action);
        Program p;
        TMainForm& w = *p.main;
        const QString v = p.folder.path(QStringLiteral("v/"));
        const QStringList picture{"-f", "lavfi", "-i", "testsrc=size=64x48:rate=25:duration=1", "-c:v", "mpeg4"};
        // Makes a one-second test clip in v with the extra metadata arguments and returns its
        // path.
        const auto made = [&](const char* name, const QStringList& metadata) {
            MakeClip(picture + metadata, v + QLatin1String(name));
            return v + QLatin1String(name);
        };
        const QStringList added{
            made("b.mp4", {"-metadata", "creation_time=2026-12-01T18:30:11Z"}),
            made("clip10.avi", {}),
            made("clip2.mkv", {"-metadata", "creation_time=2026-11-30T09:00:00Z"}),
            made("A.mov", {"-metadata", "creation_time=2026-12-01T18:30:11Z"}),
            made("a.avi", {"-metadata", "ICRD=2026-12-03"}),
        };
        // clip10.avi names no time: the time it was last changed counts.
        QFile undated(added[1]);
        QVERIFY(undated.open(QIODevice::ReadWrite));
        // The time is given in UTC, so the order does not depend on the machine's time zone.
        QVERIFY(undated.setFileTime(QDateTime(QDate(2026, 12, 1), QTime(17, 0), Qt::UTC),
                                    QFileDevice::FileModificationTime));
        undated.close();
        for (const QString& path : added)
            w.AddTaskFile(path);
        // Row 1 is clip10.avi; the checks below show the selection moves with it.
        taskList(w)->topLevelItem(1)->setSelected(true);

        menuAction(w, qPrintable(action))->trigger();
        QTEST(rowNames(w), "order");
        QCOMPARE(taskList(w)->selectedItems().size(), 1);
        QCOMPARE(QFileInfo(taskList(w)->selectedItems().first()->text(0)).fileName(), QStringLiteral("clip10.avi"));
        // Sorted again, nothing moves.
        menuAction(w, qPrintable(action))->trigger();
        QTEST(rowNames(w), "order");
    }

    void addFolder() {
        Program p;
        TMainForm& w = *p.main;
        const QString v = p.folder.path(QStringLiteral("v"));
        // The set mixes a hidden clip, a folder whose name looks like a clip, and an upper-case
        // extension.
        makeClips(v, {"b.wmv", "A.avi", ".hidden.avi", "d.avi/inner.avi", "e.MPEG"});
        testing::writeFile(v + QStringLiteral("/c.txt"), "text");
        // No folder answer is queued, so the dialog returns nothing and the add is cancelled.
        w.tbtnAddDirClick(); // cancelled
        QCOMPARE(taskList(w)->topLevelItemCount(), 0);
        QVERIFY(!control<QWidget>(w, "panltvTask")->isHidden());
        // The first add gets the folder d.avi itself; the second gets v.
        scripted().chooseFolderNext(p.folder.path(QStringLiteral("v/d.avi")));
        scripted().chooseFolderNext(v);
        const auto addFolder = [&] {
            w.tbtnAddDirClick();
            // The files follow one by one from the event loop.
            QTRY_VERIFY(control<QToolButton>(w, "tbtnAddDir")->isEnabled());
        };
        addFolder();
        addFolder();
        // Three dialogs in all: the cancelled one and the two adds.
        QCOMPARE(scripted().folderTitles, QStringList(3, QStringLiteral("Add a directory to the Task List")));
        // From v come A.avi, b.wmv and e.MPEG, in name order regardless of letter case. The hidden
        // clip and c.txt are skipped. The subfolder d.avi is not entered, because its clip would
        // otherwise be listed again and ask a question nobody answered.
        QCOMPARE(rowPaths(w), (QStringList{v + "/d.avi/inner.avi", v + "/A.avi", v + "/b.wmv", v + "/e.MPEG"}));
        QVERIFY(listButtonsEnabled(w, true));

        // A folder without supported files adds nothing and leaves the welcome panel alone.
        Program other;
        const QString empty = other.folder.path(QStringLiteral("empty"));
        testing::writeFile(empty + QStringLiteral("/notes.txt"), "x");
        // Adding the folder directly skips the dialog.
        other.main->AddTaskFolder(empty);
        QCOMPARE(taskList(*other.main)->topLevelItemCount(), 0);
        QVERIFY(!control<QWidget>(*other.main, "panltvTask")->isHidden());
    }

    // While a folder is being added events run, but nothing else may change the list or start a job.
    void folderAddLocksTheList() {
        Program p;
        TMainForm& w = *p.main;
        const QString v = p.folder.path(QStringLiteral("v"));
        const QStringList paths = makeClips(v, {"a.avi", "b.avi", "c.avi"});
        // Rows enough to sort, listed before.
        const QStringList extra = makeClips(p.folder.path(QStringLiteral("x")), {"x.avi", "y.avi"});
        for (const QString& path : extra)
            w.AddTaskFile(path);
        bool ran = false;
        // The timer fires while the folder add runs the event loop. It first checks every add and
        // list button is off, then tries each way of changing the list, and none may take effect.
        QTimer::singleShot(0, &w, [&] {
            ran = true;
            QCOMPARE(enabledControls(w, QStringList{"tbtnAddFile", "tbtnAddDir"} + ListButtons), QStringList());
            w.tbtnClearClick();
            pressKey(w, Qt::Key_Backspace);
            w.HandleDroppedFiles(extra);
            w.tbtnAddFileClick();
            w.tbtnAddDirClick();
            w.ppmTaskPopup();
            QCOMPARE(enabledControls(w, {"AddFiles1", "Clear1", "SortbyName1", "SortbyRecordingTime1"}), QStringList());
        });
        w.AddTaskFolder(v);
        // Exactly the earlier rows plus the folder's, so nothing was cleared, removed or dropped
        // in during the add.
        QTRY_COMPARE(rowPaths(w), extra + paths);
        QVERIFY(ran);
        // No add dialog was recorded, so the two add clicks did nothing at all.
        QVERIFY(scripted().openRequests.isEmpty());
        QVERIFY(scripted().folderTitles.isEmpty());
        // The states from before came back, and the list buttons are on for the new rows.
        QTRY_COMPARE(enabledControls(w, {"tbtnAddFile", "tbtnAddDir"}), (QStringList{"tbtnAddFile", "tbtnAddDir"}));
        QVERIFY(listButtonsEnabled(w, true));
    }

    void drops() {
        Program p;
        TMainForm& w = *p.main;
        const ProgramFolder& folder = p.folder;
        const QString v = folder.path(QStringLiteral("v"));
        makeClips(v, {"b.avi", "a.mpg"});
        const QString w1 = folder.path(QStringLiteral("w"));
        // A hidden clip and an .flv file that are dropped by name.
        const QStringList single = makeClips(w1, {"z.avi", ".hidden.avi", "x.flv"});
        // Longer than the 253 characters a drop once kept.
        const QString deep = folder.path(QString(120, QLatin1Char('d')) + QLatin1Char('/') +
                                         QString(140, QLatin1Char('e')) + QStringLiteral(".avi"));
        Clips::get().copyVideo(QStringLiteral("avi"), deep);
        QVERIFY(deep.size() > 253);

        // The folder's clips take the folder's place, sorted by name. The hidden clip dropped by
        // name is listed, unlike one inside a folder. x.flv leaves no row and no message.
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
        Program p;
        TMainForm& w = *p.main;
        const QStringList paths = makeClips(p.folder.path(QStringLiteral("v")), {"a b.avi"});
        QMimeData data;
        // A local file and a web address; only the local file leads to a row.
        data.setUrls({QUrl::fromLocalFile(paths[0]), QUrl(QStringLiteral("https://example.org/c.avi"))});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&w, &enter);
        // The window must accept the drag to get the drop at all.
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&w, &drop);
        // The drop returns at once, so the drag source does not wait; the adds follow from the loop.
        QVERIFY(rowPaths(w).isEmpty());
        QTRY_COMPARE(rowPaths(w), paths);

        taskList(w)->setEnabled(false);
        // A drag onto the window is refused while the list is off.
        QDragEnterEvent refused(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&w, &refused);
        QVERIFY(!refused.isAccepted());
    }

    void commandLine() {
        ProgramFolder folder;
        const QString v = folder.path(QStringLiteral("v"));
        makeClips(v, {"b.avi", "a.avi"});
        // list.tmp.avi ends in .avi, so it is taken as a clip and not as a list file.
        const QStringList files = makeClips(folder.path(QStringLiteral("f")), {"one.wmv", "list.tmp.avi"});
        testing::writeFile(folder.path(QStringLiteral("f/notes.txt")), "x");
        const QString dashed = makeClips(folder.path(QStringLiteral("f")), {"-o.avi"}).first();
        // A name whose bytes are no UTF-8 text arrives with replacement characters.
        const QString undecodable = folder.path(QStringLiteral("f/\ufffd\ufffd.avi"));
        const QString before = QDir::currentPath();
        // With the current folder at f, the relative "-o.avi" resolves to the clip made there. The
        // arguments are resolved when the forms are created, so the folder can be changed back
        // right after.
        QDir::setCurrent(folder.path(QStringLiteral("f")));
        TForms forms = CreateForms(folder.executablePath(),
                                   {files[1], folder.path(QStringLiteral("f/notes.txt")), v,
                                    folder.path(QStringLiteral("missing.avi")), files[0], "-o.avi", undecodable});
        QDir::setCurrent(before);
        TMainForm& w = *forms.MainForm;
        // A relative name becomes the whole path, so it never reaches the encoder as an option.
        QCOMPARE(rowPaths(w), (QStringList{files[1], v + "/a.avi", v + "/b.avi", files[0], dashed}));
        QVERIFY(listButtonsEnabled(w, true));
        // With rows listed from the start, the welcome panel is hidden.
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
        // Lines may end in CRLF or LF. The list names a clip, a folder, a file that does not exist
        // and an empty file.
        testing::writeFile(
            list,
            (clips[0] + "\r\n" + v + "\n" + folder.path("gone.avi") + "\n" + Clips::get().zeroBytes() + "\n").toUtf8());
        // The list file's folder line holds b.avi again; the other arguments are ignored.
        scripted().answerNext(platform::Yes);
        // The list file comes first, so the a.avi argument after it adds no row.
        TForms forms = CreateForms(folder.executablePath(), {list, clips[1]});
        TMainForm& w = *forms.MainForm;
        QCOMPARE(rowPaths(w), (QStringList{clips[0], v + "/a.avi", v + "/b.avi"}));
        // The list file is left in place after it is read.
        QVERIFY(QFile::exists(list));
        // The question came at once; the message waits until the window is up.
        QCOMPARE(scripted().messages.size(), 1);
        QCOMPARE(scripted().messages.first().title, QStringLiteral("Already Listed"));
        QTRY_COMPARE(scripted().messages.size(), 2);
        // The message names only the empty file; gone.avi leaves no row.
        QCOMPARE(scripted().messages.last().text,
                 QStringLiteral("The following file has not been added to the Task List:\n\n") +
                     Clips::get().zeroBytes() + QStringLiteral(" - the file is empty."));
    }

    void unreadableListFile() {
        ProgramFolder folder;
        const QString list = folder.path(QStringLiteral("gone.TMP"));
        // Even though the list file cannot be read, the clip argument after it is still ignored.
        TForms forms = CreateForms(folder.executablePath(), {list, makeClips(folder.path("v"), {"a.avi"})[0]});
        QCOMPARE(taskList(*forms.MainForm)->topLevelItemCount(), 0);
        QVERIFY(!control<QWidget>(*forms.MainForm, "panltvTask")->isHidden());
        // The message waits until the window is up.
        QVERIFY(scripted().messages.isEmpty());
        QTRY_COMPARE(OneMessage(), QStringLiteral("The list file ") + list +
                                       QStringLiteral(" cannot be read (No such file or directory). No files have been "
                                                      "added from it.|List File Unreadable"));
        // The message belongs to the main window.
        QCOMPARE(scripted().messages[0].owner, forms.MainForm.get());
    }
};

// Runs these tests with the offscreen platform, user folders of the run's own and the scripted
// desktop.
TESSALY_TEST_MAIN(TestTaskList)
#include "tst_task_list.moc"
