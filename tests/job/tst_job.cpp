#include "about/About.h"
#include "base/Paths.h"
#include "job/Job.h"
#include "support/ScriptedServices.h"
#include "support/TestMain.h"
#include "support/Window.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

using testing::AllWell;
using testing::dataRow;
using testing::OneMessage;
using testing::Policy;
using testing::readFile;
using testing::scripted;
using testing::Window;
using testing::writeFile;

namespace {
QList<int> values(const QSignalSpy& spy) {
    QList<int> result;
    for (const QList<QVariant>& call : spy)
        result << call.at(0).toInt();
    return result;
}
} // namespace

class TestJob : public QObject {
    Q_OBJECT

private slots:
    void init() { scripted().reset(); }
    void cleanup() { QCOMPARE(scripted().pendingAnswers(), 0); }

    // The checks of Start, in their order: each ends before the window turns busy, with one message
    // and nothing created or changed.
    void checksBeforeTheJob_data() {
        // "output" is relative to the work folder, or a path as it stands after "|"; "setup" is "read-only
        // folder", "read-only output" or "no temp folder"; in "text", %1 is the output.
        testing::columns<int, QString, QString, QString, QString>({"rows", "output", "setup", "text", "title"});
        const QString name = QStringLiteral("Icorrect Filename");
        dataRow("one row", 1, "out/movie.avi", "", "Please add at least 2 videos to the task for joining.",
                "Add More Videos");
        dataRow("no folder", 2, "missing/movie.avi", "", "The output path does not exist. Please specify another one.",
                "Output path does not exist");
        dataRow("no folder part", 2, "|movie.avi", "", "The output path does not exist. Please specify another one.",
                "Output path does not exist");
        dataRow("no file name", 2, "out/", "", "Please specify the output file.", name);
        dataRow("folder not writable", 2, "out/movie.avi", "read-only folder",
                "The output path is not writable. Please specify another one.", "Output path not writable");
        dataRow("output is an input", 2, "in 1.avi", "",
                "The output file \"%1\" is one of the input files. Please specify another output filename.", name);
        dataRow("read-only output", 2, "out/movie.avi", "read-only output",
                "The output file \"%1\" is read-only. Please specify another output filename.", name);
        dataRow("name too long", 2, QStringLiteral("out/%1.avi").arg(QString(252, QLatin1Char('n'))), "",
                "The output file \"%1\" cannot be written: %4. Please specify another output filename.", name);
        dataRow("no temp folder", 2, "out/movie.avi", "no temp folder",
                "Neither the temp folder \"%2\" nor \"%3\" can be created. Please choose another Temp Dir in the "
                "General Settings.",
                "Tessaly");
    }
    void checksBeforeTheJob() {
        QFETCH(int, rows);
        QFETCH(QString, output);
        QFETCH(QString, setup);
        QFETCH(QString, text);
        QFETCH(QString, title);
        Window w;
        w.encoder->script(AllWell);
        w.addRows(rows);
        const QString path = output.startsWith(QLatin1Char('|')) ? output.mid(1) : w.work(output);
        w.output()->setText(path);
        const QString out = w.work(QStringLiteral("out"));
        const QString chosenTemp = w.work(QStringLiteral("no/such/dir/"));
        if (setup == QLatin1String("read-only folder"))
            QFile::setPermissions(out, QFile::ReadOwner | QFile::ExeOwner);
        if (setup == QLatin1String("read-only output")) {
            w.policy(Policy::Overwrite);
            writeFile(path, "the user's");
            QFile::setPermissions(path, QFile::ReadOwner);
        }
        if (setup == QLatin1String("no temp folder")) {
            w.tempDir(chosenTemp);
            writeFile(w.folder.path(QStringLiteral("temp")), "a file where the folder should be");
        }
        const QByteArray input = readFile(w.work(QStringLiteral("in 1.avi")));
        const QStringList before = w.leftInOutput();
        w.runJob();
        QFile::setPermissions(out, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (text.contains(QLatin1String("%1")))
            text = text.arg(path);
        if (text.contains(QLatin1String("%2")))
            text = text.arg(chosenTemp, w.folder.path(QStringLiteral("temp/")));
        // The system's own words for the error, in the user's language.
        text.replace(QLatin1String("%4"), QString::fromLocal8Bit(std::strerror(ENAMETOOLONG)));
        QCOMPARE(OneMessage(), text + QLatin1Char('|') + title);
        QCOMPARE(scripted().messages[0].buttons, platform::Ok);
        QVERIFY(w.encoder->runs().isEmpty());
        QVERIFY(w.idle());
        QCOMPARE(w.statuses(), QStringList(rows, StatusOK));
        QCOMPARE(readFile(w.work(QStringLiteral("in 1.avi"))), input);
        QCOMPARE(w.leftInOutput(), before);
    }

    // The extension is appended before the existence test, and a No leaves the longer text.
    void overwriteQuestionAndItsNo() {
        Window w;
        w.encoder->script(AllWell);
        w.addRows(2);
        w.main->opSettingForm->OutputExtension = QStringLiteral(".mpg");
        writeFile(w.work(QStringLiteral("out/movie.mpg")), "keep me");
        w.output()->setText(w.work(QStringLiteral("out/movie")));
        scripted().answerNext(platform::No);
        w.runJob();
        QCOMPARE(scripted().messages.size(), 1);
        const testing::ShownMessage& m = scripted().messages[0];
        QCOMPARE(m.text, QStringLiteral("The output file is existent. Do you want to continue and overwrite it? \n\r"
                                        "Click \"No\" to specify another output filename."));
        QCOMPARE(m.title, QStringLiteral("File Exists"));
        QCOMPARE(m.icon, platform::MsgIcon::Question);
        QCOMPARE(m.buttons, platform::Yes | platform::No);
        QCOMPARE(w.output()->text(), w.work(QStringLiteral("out/movie.mpg")));
        QVERIFY(w.encoder->runs().isEmpty());
        QVERIFY(w.idle());
        QCOMPARE(readFile(w.work(QStringLiteral("out/movie.mpg"))), QByteArray("keep me"));

        scripted().reset();
        scripted().answerNext(platform::Yes);
        w.runJob();
        QCOMPARE(w.encoder->runs().size(), 3);
        QCOMPARE(scripted().messages.last().title, QStringLiteral("Complete"));
    }

    void noQuestionUnderOverwriteOrRename_data() {
        QTest::addColumn<bool>("rename");
        QTest::newRow("overwrite") << false;
        QTest::newRow("rename") << true;
    }
    void noQuestionUnderOverwriteOrRename() {
        QFETCH(bool, rename);
        Window w;
        w.encoder->script(AllWell);
        w.addRows(2);
        w.policy(rename ? Policy::Rename : Policy::Overwrite);
        writeFile(w.output()->text(), "old");
        w.runJob();
        QCOMPARE(OneMessage(), QStringLiteral("The joining is completed successfully.|Complete"));
    }

    // Under Rename the encoder writes movie_1.mpg, replacing one that exists; movie.mpg stays.
    void renameInTheJob() {
        Window w;
        w.encoder->script(AllWell);
        w.addRows(2);
        w.policy(Policy::Rename);
        w.main->opSettingForm->OutputExtension = QStringLiteral(".mpg");
        const QString output = w.work(QStringLiteral("out/movie.mpg"));
        const QString indexed = w.work(QStringLiteral("out/movie_1.mpg"));
        writeFile(output, "original");
        writeFile(indexed, "older copy");
        w.output()->setText(output);
        w.runJob();
        const QList<QStringList> runs = w.encoder->runs();
        QCOMPARE(runs.size(), 3);
        QCOMPARE(readFile(output), QByteArray("original"));
        QCOMPARE(readFile(indexed), runs[2].join(QChar(0x1f)).toUtf8());
        QCOMPARE(w.leftInOutput(), (QStringList{"movie.mpg", "movie_1.mpg"}));
        QCOMPARE(w.output()->text(), output);
    }

    // When the finished output cannot take its name (here a folder holds it), the message says so and
    // where the joined video is kept.
    void outputCannotTakeItsName() {
        Window w;
        w.encoder->script(AllWell);
        w.addRows(2);
        w.policy(Policy::Overwrite);
        const QString output = w.output()->text();
        writeFile(output + QStringLiteral("/inside"), "a file in a folder of the output's name");
        w.runJob();
        const QString text = scripted().messages.value(0).text;
        const QString start = QStringLiteral("The joined video could not be saved as \"%1\": %2. It is kept as \"")
                                  .arg(output, QString::fromLocal8Bit(std::strerror(EISDIR)));
        QCOMPARE(scripted().messages.size(), 1);
        QVERIFY2(text.startsWith(start) && text.endsWith(QLatin1String("\".")), qPrintable(text));
        const QString kept = text.mid(start.size()).chopped(2);
        QCOMPARE(readFile(kept), w.encoder->runs().at(2).join(QChar(0x1f)).toUtf8());
        QCOMPARE(w.statuses(), QStringList(2, StatusFailed));
        QVERIFY(w.idle());
    }

    void completionActions_data() {
        testing::columns<bool, bool, bool, bool, bool, bool, int>(
            {"openDir", "exit", "turnOff", "message", "opened", "closed", "powerOff"});
        QTest::newRow("message only") << false << false << false << true << false << false << 0;
        QTest::newRow("open folder") << true << false << false << true << true << false << 0;
        QTest::newRow("exit") << true << true << false << false << false << true << 0;
        QTest::newRow("turn off") << false << false << true << false << false << true << 1;
        QTest::newRow("all three") << true << true << true << false << false << true << 1;
        // The About dialog stays enabled during a job; left open, it closes for the completion action.
        QTest::newRow("exit, About open") << false << true << false << false << false << true << 0;
    }
    void completionActions() {
        QFETCH(bool, openDir);
        QFETCH(bool, exit);
        QFETCH(bool, turnOff);
        QFETCH(bool, message);
        QFETCH(bool, opened);
        QFETCH(bool, closed);
        Window w;
        w.encoder->script(AllWell);
        w.addRows(2);
        w.completion(openDir, exit, turnOff);
        if (QByteArray(QTest::currentDataTag()).contains("About"))
            w.whenStatus(0, StatusConverting, [&] { w.button("tbtnAbout")->click(); });
        w.runJob();
        QVERIFY(!w.main->AboutForm->isVisible());
        QCOMPARE(w.statuses(), QStringList(2, StatusComplete));
        QCOMPARE(scripted().messages.size(), message ? 1 : 0);
        if (message)
            QCOMPARE(scripted().messages[0].icon, platform::MsgIcon::Information);
        QCOMPARE(scripted().shellOpened, opened ? QStringList{w.work(QStringLiteral("out"))} : QStringList());
        // The folder opens once the message has been read.
        if (opened)
            QCOMPARE(scripted().order, (QStringList{"message Complete", "open " + w.work(QStringLiteral("out"))}));
        QTEST(scripted().powerOffCalls, "powerOff");
        QCOMPARE(w.main->isVisible(), !closed);
        // The idle controls come back even when the window closes.
        QVERIFY(w.button("tbtnStart")->isEnabled());
        QVERIFY(!w.button("tbtnStop")->isEnabled());
        if (closed)
            QVERIFY(w.folder.readPreferences().contains("movie.avi"));
    }

    // The first 20 chunks of a run are never read: the first row's run below moves nothing, the
    // others do, and the current bar starts again between rows. The joining run's position goes down
    // and is cut before its "s".
    void barsFollowTheEncoder() {
        Window w;
        w.encoder->script("[run 0]\nchunks 20 40 Pos:  30.0s\\r\nwrite\nsummary 60\n"
                          "[run 1]\nchunks 25 40 Pos:  30.0s\\r\nwrite\nsummary 60\n"
                          "[run 2]\nchunks 25 40 Pos:  30.0s\\r\nwrite\nsummary 60\n"
                          "[run 3]\nchunks 25 40 nothing\\r\nprint Pos:  60.0s\\r\npause 60\nprint Pos:  30.0s\\r\n"
                          "pause 60\nprint Pos:  90.\npause 60\nwrite\nprint \\n\nsummary 60\n");
        w.addRows(3);
        QSignalSpy current(w.control<QProgressBar>("pgbCurrent"), &QProgressBar::valueChanged);
        QSignalSpy total(w.control<QProgressBar>("pgbTotal"), &QProgressBar::valueChanged);
        QStringList chunks;
        connect(w.memo(), &QPlainTextEdit::textChanged, w.main, [&] { chunks << w.memo()->toPlainText(); });
        w.runJob();
        // Rows 2 and 3 at 30 of 60 s: 50 %, and 0 in between; total (60 + 30) / 180 / 2 = 25 % and
        // (120 + 30) / 180 / 2 = 41.7 %. The joining run starts from position 0 (0 % and 50 %) and
        // reaches 60 of 180 s: 33 % and 67 %; it never goes back to 30 s, and the cut "90." is no
        // position. Success sets 100.
        QCOMPARE(values(current), (QList<int>{50, 0, 50, 0, 33, 100}));
        QCOMPARE(values(total), (QList<int>{25, 42, 50, 67, 100}));
        QCOMPARE(w.control<QLabel>("labCurProgress")->text(), QStringLiteral("100%"));
        QVERIFY(std::any_of(chunks.cbegin(), chunks.cend(),
                            [](const QString& chunk) { return chunk.endsWith(QLatin1String("Pos:  90.")); }));
    }

    // A zero byte ends the chunk's text.
    void chunkEndsAtZeroByte() {
        Window w;
        w.encoder->script("[run 0]\nchunks 25 30 x\nprint junk\\0Pos:  30.0s\\r\npause 60\nwrite\nsummary 60\n" +
                          AllWell);
        w.addRows(2);
        QSignalSpy current(w.control<QProgressBar>("pgbCurrent"), &QProgressBar::valueChanged);
        w.runJob();
        // Only the success of the job moves the bar: the position after the zero byte is never seen.
        QCOMPARE(values(current), QList<int>{100});
    }

    void stopWhileIdleDoesNothing() {
        Window w;
        w.encoder->script(AllWell);
        w.addRows(2);
        w.main->tbtnStopClick();
        w.runJob();
        QCOMPARE(w.statuses(), QStringList(2, StatusComplete));
        w.main->tbtnStopClick();
        QVERIFY(w.idle());
    }

    // The typed Temp Dir when it is a folder or can be made one, else the default one, made as deep
    // as it lies (Start's message when neither can be made is a row of checksBeforeTheJob).
    void tempFolder_data() {
        testing::columns<QString, QString>({"typed", "used"}); // "|": in the work folder; "<": the default
        dataRow("without trailing separator", "|t e m p", "|t e m p/");
        dataRow("with trailing separator", "|t e m p/", "|t e m p/");
        dataRow("parent missing", "|no/such/dir", "<");
        dataRow("empty", "", "<");
        dataRow("blanks only", "   ", "<");
    }
    void tempFolder() {
        QFETCH(QString, typed);
        QFETCH(QString, used);
        const QTemporaryDir work;
        const QString fallback = work.filePath(QStringLiteral("user/cache/temp/"));
        const auto expand = [&](const QString& text) {
            return text.startsWith(QLatin1Char('|'))   ? work.filePath(text.mid(1))
                   : text.startsWith(QLatin1Char('<')) ? fallback
                                                       : text;
        };
        QString error;
        const QString temp = ResolveTempFolder(expand(typed), fallback, error);
        QCOMPARE(temp, expand(used));
        QVERIFY2(QFileInfo(temp).isDir(), qPrintable(error));
    }

    // Each tick of the job's one-second timer counts one second; the estimate keeps its value while
    // the total bar is at 0 % (the estimate's arithmetic has its own table in tst_progress).
    void timerTicks() {
        TJob job(JobRequest{});
        QSignalSpy times(&job, &TJob::timeChanged);
        job.timerTimeTimer();
        QCOMPARE(times.last(), (QVariantList{QStringLiteral("00:00:01"), QStringLiteral("00:00:00")}));
        for (int i = 0; i < 59; ++i)
            job.timerTimeTimer();
        QCOMPARE(times.size(), 60);
        QCOMPARE(times.last(), (QVariantList{QStringLiteral("00:01:00"), QStringLiteral("00:00:00")}));
        QCOMPARE(job.findChild<QTimer*>(QStringLiteral("timerTime"))->interval(), 1000);
    }

    // Closing the window mid-job, or the program told to end (as at logout), ends the encoder and the
    // job's files at once; the window closes then and there, writing the preferences.
    void closeDuringTheJob_data() {
        QTest::addColumn<bool>("terminated");
        QTest::newRow("window closed") << false;
        QTest::newRow("SIGTERM") << true;
    }
    void closeDuringTheJob() {
        QFETCH(bool, terminated);
        Window w;
        w.encoder->script("[run 1]\nprint Pos: 1.0s\\r\nhang\n" + AllWell);
        w.addRows(3);
        // What still runs when the window goes: the encoder must be gone by then, not some time later.
        QStringList runningAtClose{QStringLiteral("the window never closed")};
        w.whenOutput(1, StatusConverting, [&] {
            // The scratch text may still show the first run's last words: the second run must have begun.
            QVERIFY(QTest::qWaitFor([&] { return w.encoder->runs().size() == 2; }));
            connect(w.main->windowHandle(), &QWindow::visibleChanged, [&](bool visible) {
                if (!visible)
                    runningAtClose = testing::processesMentioning(w.work(QString()));
            });
            terminated ? (void)::raise(SIGTERM) : (void)w.main->close();
        });
        w.runJob();
        QVERIFY(!w.main->isVisible());
        QCOMPARE(w.encoder->runs().size(), 2);
        QVERIFY(scripted().messages.isEmpty());
        QCOMPARE(w.leftInTemp(), QStringList());
        QCOMPARE(w.leftInOutput(), QStringList());
        QCOMPARE(runningAtClose, QStringList());
        QVERIFY(w.folder.readPreferences().contains("movie.avi"));
    }
};

TESSALY_TEST_MAIN(TestJob)
#include "tst_job.moc"
