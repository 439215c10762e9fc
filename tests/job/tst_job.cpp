#include "base/Paths.h"
#include "job/EncoderCommand.h"
#include "job/Job.h"
#include "job/OutputVerdict.h"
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

#include <algorithm>
#include <cerrno>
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
// What a folder holds, hidden files included.
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

QStringList messageTexts() {
    QStringList texts;
    for (const testing::ShownMessage& m : scripted().messages)
        texts << m.text;
    return texts;
}

QList<int> values(const QSignalSpy& spy) {
    QList<int> result;
    for (const QList<QVariant>& call : spy)
        result << call.at(0).toInt();
    return result;
}
// The command lines of running processes that hold `text`.
QStringList processesMentioning(const QString& text) {
    QStringList found;
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        if (pid.toInt() <= 0)
            continue;
        const QByteArray line = readFile(QStringLiteral("/proc/%1/cmdline").arg(pid)).replace('\0', ' ');
        if (line.contains(text.toUtf8()))
            found << QString::fromUtf8(line);
    }
    return found;
}
} // namespace

class TestJob : public QObject {
    Q_OBJECT

private slots:
    void init() { scripted().reset(); }
    void cleanup() { QCOMPARE(scripted().pendingAnswers(), 0); }

    void checksBeforeTheJob_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("output"); // relative to the work folder; "/" alone: the work folder
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        dataRow("one row", 1, "out/movie.avi", "Please add at least 2 videos to the task for joining.",
                "Add More Videos");
        dataRow("no folder", 2, "missing/movie.avi", "The output path does not exist. Please specify another one.",
                "Output path does not exist");
        dataRow("no folder part", 2, "|movie.avi", "The output path does not exist. Please specify another one.",
                "Output path does not exist");
        dataRow("no file name", 2, "out/", "Please specify the output file.", "Icorrect Filename");
        dataRow("output is an input", 2, "in 1.avi",
                "The output file \"%1\" is one of the input files. Please specify another output filename.",
                "Icorrect Filename");
    }
    void checksBeforeTheJob() {
        QFETCH(int, rows);
        QFETCH(QString, output);
        QFETCH(QString, text);
        QFETCH(QString, title);
        Window w;
        w.encoder->script(AllWell);
        w.addRows(rows);
        const QString path = output.startsWith(QLatin1Char('|')) ? output.mid(1) : w.work(output);
        w.output()->setText(path);
        const QByteArray input = readFile(w.work(QStringLiteral("in 1.avi")));
        w.main->tbtnStartClick();
        QCOMPARE(OneMessage(), (text.contains(QLatin1String("%1")) ? text.arg(path) : text) + QLatin1Char('|') + title);
        QCOMPARE(scripted().messages[0].icon, platform::MsgIcon::Information);
        QCOMPARE(scripted().messages[0].buttons, platform::Ok);
        QVERIFY(w.encoder->runs().isEmpty());
        QVERIFY(w.idle());
        QCOMPARE(readFile(w.work(QStringLiteral("in 1.avi"))), input);
    }

    void outputExtension_data() {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("expected");
        dataRow("no extension", "/o/movie", ".mpg", "/o/movie.mpg");
        dataRow("other extension", "/o/movie.avi", ".mpg", "/o/movie.avi.mpg");
        dataRow("letter case", "/o/MOVIE.MPG", ".mpg", "/o/MOVIE.MPG");
        dataRow("dot in folder", "/o.mpg/movie", ".mpg", "/o.mpg/movie.mpg");
    }
    void outputExtension() {
        QFETCH(QString, output);
        QFETCH(QString, extension);
        QFETCH(QString, expected);
        QCOMPARE(OutputWithExtension(output, extension), expected);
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
        w.main->tbtnStartClick();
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
        w.main->tbtnStartClick();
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
        w.main->tbtnStartClick();
        QCOMPARE(messageTexts(), QStringList{QStringLiteral("The joining is completed successfully.")});
    }

    void renameOutputPath_data() {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("rename");
        QTest::addColumn<QString>("expected");
        dataRow("exists", "movie.mpg", ".mpg", true, true, "movie_1.mpg");
        dataRow("missing", "movie.mpg", ".mpg", false, true, "movie.mpg");
        dataRow("letter case", "Movie.MPG", ".mpg", true, true, "Movie_1.mpg");
        dataRow("overwrite", "movie.mpg", ".mpg", true, false, "movie.mpg");
        dataRow("two dots", "my.movie.mpg", ".mpg", true, true, "my.movie_1.mpg");
    }
    void renameOutputPath() {
        QFETCH(QString, output);
        QFETCH(QString, extension);
        QFETCH(bool, exists);
        QFETCH(bool, rename);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString folder = dir.path() + QStringLiteral("/a b/");
        if (exists)
            writeFile(folder + output, "x");
        QCOMPARE(JoiningOutputPath(folder + output, extension, rename), folder + expected);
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
        w.main->tbtnStartClick();
        const QList<QStringList> runs = w.encoder->runs();
        QCOMPARE(runs.size(), 3);
        QCOMPARE(runs[2].mid(0, 3), (QStringList{w.temp(0), w.temp(1), QStringLiteral("-o")}));
        QCOMPARE(readFile(output), QByteArray("original"));
        QCOMPARE(readFile(indexed), runs[2].join(QChar(0x1f)).toUtf8());
        QCOMPARE(entries(w.work(QStringLiteral("out"))), (QStringList{"movie.mpg", "movie_1.mpg"}));
        QCOMPARE(w.output()->text(), output);
    }

    // The encoder's last line against the media time the output must hold.
    void outputVerdict_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QList<double>>("lengths"); // of the rows the output holds
        QTest::addColumn<double>("fps");            // 0: the summary's own rate
        QTest::addColumn<QString>("reason");
        const QString noReport = QStringLiteral("The encoder did not report a complete output.");
        const auto line = [](const char* frames, const char* audio, const char* fps = "30") {
            return QStringLiteral("Summary: video_frames=%1 fps=%2 video_seconds=60.000 audio_seconds=%3")
                .arg(QLatin1String(frames), QLatin1String(fps), QLatin1String(audio));
        };
        dataRow("complete", line("1800", "60.000"), QList<double>{60.0}, 30.0, QString());
        // 90 % of the frames of 59.95 s, the shortest media a length of 60.0 s may stand for, less one.
        dataRow("90 % of the frames", line("1618", "54"), QList<double>{60.0}, 30.0, QString());
        dataRow("just under 90 %", line("1617", "60"), QList<double>{60.0}, 30.0,
                "The output holds 1617 video frames where 60.0 s at 30 frames per second need 1800.");
        dataRow("a clip of 0.15 s listed as 0.2 s", line("4", "0.15"), QList<double>{0.2}, 30.0, QString());
        dataRow("too few for 0.2 s", line("3", "0.15"), QList<double>{0.2}, 30.0,
                "The output holds 3 video frames where 0.2 s at 30 frames per second need 6.");
        dataRow("twenty clips listed as 0.2 s", line("80", "3"), QList<double>(20, 0.2), 30.0, QString());
        dataRow("joining that lost a clip", line("3600", "120"), QList<double>{60, 60, 60}, 0.0,
                "The output holds 3600 video frames where 180.0 s at 30 frames per second need 5400.");
        dataRow("a row of unknown length", line("1800", "60"), QList<double>{60, -1}, 0.0, QString());
        dataRow("a still picture", line("4", "60"), QList<double>{60.0}, 0.0,
                "The output holds 4 video frames where 60.0 s at 30 frames per second need 1800.");
        dataRow("summary's own rate", line("1200", "60", "29.97"), QList<double>{60.0}, 0.0,
                "The output holds 1200 video frames where 60.0 s at 29.97 frames per second need 1798.");
        dataRow("no video", line("0", "60"), QList<double>{-1.0}, 30.0, "The output holds no video.");
        dataRow("no sound", line("1800", "none"), QList<double>{60.0}, 30.0, "The output holds no sound.");
        dataRow("no summary", "Pos:  60.0s", QList<double>{60.0}, 30.0, noReport);
        dataRow("nothing printed", "", QList<double>{60.0}, 30.0, noReport);
        dataRow("summary with a decimal comma", line("1,800", "60"), QList<double>{60.0}, 30.0, noReport);
        dataRow("summary with a part missing", "Summary: video_frames=1800 fps=30 audio_seconds=60",
                QList<double>{60.0}, 30.0, noReport);
        dataRow("unknown length", line("1", "0.1"), QList<double>{-1.0}, 30.0, QString());
        dataRow("length 0", line("1", "0"), QList<double>{0.0}, 30.0, QString());
    }
    void outputVerdict() {
        QFETCH(QString, line);
        QFETCH(QList<double>, lengths);
        QFETCH(double, fps);
        QFETCH(QString, reason);
        QCOMPARE(OutputShortfall(line, lengths, fps > 0 ? std::optional<double>(fps) : std::nullopt), reason);
    }

    // The output replaces an earlier file of its name only when the join succeeded; every other end
    // keeps that file byte for byte and leaves nothing of the job in the output folder.
    void earlierOutputUnderEveryEnd_data() {
        QTest::addColumn<QByteArray>("script"); // two rows: runs 0 and 1 convert, run 2 joins
        QTest::addColumn<bool>("ask");          // Ask and a Yes; otherwise Overwrite
        QTest::addColumn<QString>("stopAt");    // Stop after the encoder's output while row 0 shows this
        QTest::addColumn<QString>("message");   // the start of the last message
        QTest::addColumn<QString>("status");
        const QByteArray fails = "[run 2]\nwrite partial\nprint FATAL: disk full\\n\nexit 1\n" + AllWell;
        const QByteArray hangs = "[run 2]\nwrite partial\nprint Pos: 1.0s\\r\nhang\n" + AllWell;
        const QByteArray unreported = "[run 2]\nwrite partial\n" + AllWell;
        const QString failed = QStringLiteral("The encoder could not write the output file");
        for (const bool ask : {false, true}) {
            const char* policy = ask ? "ask, yes" : "overwrite";
            QTest::addRow("join fails, %s", policy) << fails << ask << QString() << failed << StatusFailed;
            QTest::addRow("join unreported, %s", policy) << unreported << ask << QString() << failed << StatusFailed;
            QTest::addRow("join stopped, %s", policy)
                << hangs << ask << StatusJoining << "The Joining is canceled." << StatusStop;
            QTest::addRow("conversion stopped, %s", policy)
                << "[run 0]\nprint Pos: 1.0s\\r\nhang\n" + AllWell << ask << StatusConverting
                << "The Coversion is canceled." << StatusStop;
            QTest::addRow("join succeeds, %s", policy)
                << AllWell << ask << QString() << "The joining is completed successfully." << StatusComplete;
        }
    }
    void earlierOutputUnderEveryEnd() {
        QFETCH(QByteArray, script);
        QFETCH(bool, ask);
        QFETCH(QString, stopAt);
        QFETCH(QString, message);
        QFETCH(QString, status);
        Window w;
        w.encoder->script(script);
        w.addRows(2);
        w.policy(ask ? Policy::Ask : Policy::Overwrite);
        const QString output = w.output()->text();
        writeFile(output, "the user's earlier output");
        QFile::setPermissions(output, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        if (ask)
            scripted().answerNext(platform::Yes);
        if (!stopAt.isEmpty())
            w.whenOutput(0, stopAt, [&] { w.button("tbtnStop")->click(); });
        w.main->tbtnStartClick();
        QVERIFY2(scripted().messages.last().text.startsWith(message), qPrintable(scripted().messages.last().text));
        QCOMPARE(w.statuses().at(0), status);
        const QList<QStringList> runs = w.encoder->runs();
        QCOMPARE(readFile(output), status == StatusComplete ? runs.last().join(QChar(0x1f)).toUtf8()
                                                            : QByteArray("the user's earlier output"));
        // The user's own permission bits, whoever runs the test.
        const QFile::Permissions user = QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
        QCOMPARE(QFile::permissions(output) & ~user, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        QCOMPARE(entries(w.work(QStringLiteral("out"))), QStringList{"movie.avi"});
        QCOMPARE(QDir(w.work(QStringLiteral("temp dir"))).entryList(QDir::Files), QStringList());
        QVERIFY(w.idle());
    }

    // A file under the working name, left by a crashed earlier run, is never taken for this run's
    // output: the encoder below exits well but writes nothing.
    void staleWorkingFileIsNoOutput() {
        Window w;
        w.encoder->script("[run 2]\nsummary 60\n" + AllWell);
        w.addRows(2);
        const QString stale =
            w.work(QStringLiteral("out/.movie.tessaly-%1.avi").arg(QCoreApplication::applicationPid()));
        writeFile(stale, "left by a crashed run");
        w.main->tbtnStartClick();
        QVERIFY(w.encoder->runs().at(2).at(3) != stale);
        QCOMPARE(w.statuses(), QStringList(2, StatusFailed));
        QVERIFY(!QFileInfo::exists(w.output()->text()));
        QCOMPARE(readFile(stale), QByteArray("left by a crashed run"));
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
        w.main->tbtnStartClick();
        const QString working = w.encoder->runs().at(2).at(3);
        QCOMPARE(scripted().messages.size(), 1);
        QCOMPARE(scripted().messages[0].text,
                 QStringLiteral("The joined video could not be saved as \"%1\": %2. It is kept as \"%3\".")
                     .arg(output, QString::fromLocal8Bit(std::strerror(EISDIR)), working));
        QCOMPARE(readFile(working), w.encoder->runs().at(2).join(QChar(0x1f)).toUtf8());
        QCOMPARE(w.statuses(), QStringList(2, StatusFailed));
        QVERIFY(w.idle());
    }

    // The output folder went away during the conversion: the joining run cannot begin, and says why.
    void outputFolderGoneBeforeJoining() {
        Window w;
        w.encoder->script(AllWell);
        w.addRows(2);
        w.whenStatus(1, StatusWaiting, [&] { QDir(w.work(QStringLiteral("out"))).removeRecursively(); });
        w.main->tbtnStartClick();
        QCOMPARE(messageTexts(),
                 QStringList{QStringLiteral("The output file \"%1\" cannot be written: %2.")
                                 .arg(w.output()->text(), QString::fromLocal8Bit(std::strerror(ENOENT)))});
        QCOMPARE(w.encoder->runs().size(), 2);
        QCOMPARE(w.statuses(), QStringList(2, StatusFailed));
        QCOMPARE(QDir(w.work(QStringLiteral("temp dir"))).entryList(QDir::Files), QStringList());
        QVERIFY(w.idle());
    }

    // With the real encoder: Stop during the joining run keeps an earlier output byte for byte, and no
    // encoder process nor working file is left; a joining run that completes replaces it with a video
    // the verdict accepts.
    void realJoiningAndAnEarlierOutput_data() {
        QTest::addColumn<bool>("stop");
        QTest::newRow("stopped") << true;
        QTest::newRow("completed") << false;
    }
    void realJoiningAndAnEarlierOutput() {
        QFETCH(bool, stop);
        Window w(Window::Real);
        for (int i = 0; i < 2; ++i) {
            const QString clip = w.work(QStringLiteral("clip %1.mp4").arg(i));
            QCOMPARE(QProcess::execute(QStringLiteral("ffmpeg"),
                                       {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25", "-f",
                                        "lavfi", "-i", "sine=frequency=440", "-t", "6", "-c:v", "mpeg4", "-c:a", "aac",
                                        clip}),
                     0);
            w.addRow(clip, QStringLiteral("00:00:06"));
        }
        w.policy(Policy::Overwrite);
        const QString output = w.output()->text();
        writeFile(output, "the user's earlier output");
        if (stop)
            w.whenOutput(0, StatusJoining, [&] { w.button("tbtnStop")->click(); });
        w.main->tbtnStartClick();
        QCOMPARE(messageTexts(), QStringList{stop ? QStringLiteral("The Joining is canceled.")
                                                  : QStringLiteral("The joining is completed successfully.")});
        QCOMPARE(readFile(output) == "the user's earlier output", stop);
        QCOMPARE(entries(w.work(QStringLiteral("out"))), QStringList{"movie.avi"});
        // A killed process takes a moment to go.
        QTRY_COMPARE_WITH_TIMEOUT(processesMentioning(w.work(QStringLiteral("out"))), QStringList(), 10000);
    }

    // Paths with blanks, double quotes and non-ASCII letters reach the encoder as single arguments.
    void wholeJobWithAwkwardPaths() {
        Window w;
        w.encoder->script("[run *]\nwrite\nsummary 30\n");
        const QStringList inputs{w.work(QStringLiteral("a \"quoted\" clip.avi")), w.work(QStringLiteral("Größe ü.mpg")),
                                 w.work(QStringLiteral("a \"quoted\" clip.avi"))};
        for (const QString& input : inputs)
            w.addRow(input, QStringLiteral("00:00:30"));
        const QString temp = w.work(QStringLiteral("t \"m\" p é"));
        w.tempDir(temp);
        const QString output = w.work(QStringLiteral("out/fin \"al\" ñ.avi"));
        w.output()->setText(output);
        const QString size = w.main->BuildOutputSize(w.main->ProfilePath());
        const QString options = w.main->BuildEncoderOptions(w.main->ProfilePath());
        w.main->tbtnStartClick();

        const QList<QStringList> runs = w.encoder->runs();
        QCOMPARE(runs.size(), 4);
        QStringList intermediates;
        for (int i = 0; i < 3; ++i) {
            intermediates << temp + QStringLiteral("/%1.avi").arg(i);
            QCOMPARE(runs[i], ConversionCommand(inputs[i], intermediates[i], size).arguments);
        }
        // The joining run writes a hidden working file beside the output, named after it, which becomes
        // the output.
        const QString working = runs[3].value(4);
        QVERIFY2(working.startsWith(w.work(QStringLiteral("out/.fin \"al\" ñ."))) && working.endsWith(".avi"),
                 qPrintable(working));
        QCOMPARE(runs[3], JoiningCommand(intermediates, working, options).arguments);
        QCOMPARE(readFile(output), runs[3].join(QChar(0x1f)).toUtf8());
        QCOMPARE(entries(w.work(QStringLiteral("out"))), QStringList{FileNamePart(output)});
        QCOMPARE(w.statuses(), QStringList(3, StatusComplete));
        for (const QString& intermediate : intermediates)
            QVERIFY(!QFileInfo::exists(intermediate));
        QVERIFY(QFileInfo(temp).isDir());
        QVERIFY(QFileInfo(output).size() > 0);
        QCOMPARE(w.control<QProgressBar>("pgbTotal")->value(), 100);
        QCOMPARE(w.control<QLabel>("labTotalProgress")->text(), QStringLiteral("100%"));
        QCOMPARE(w.control<QLabel>("labCurProgress")->text(), QStringLiteral("100%"));
        // The last run has ended: nothing remains.
        QCOMPARE(w.control<QLabel>("labRemaining")->text(), QStringLiteral("00:00:00"));
        QVERIFY(w.idle());
    }

    void completionActions_data() {
        QTest::addColumn<bool>("openDir");
        QTest::addColumn<bool>("exit");
        QTest::addColumn<bool>("turnOff");
        QTest::addColumn<bool>("message");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<int>("powerOff");
        QTest::newRow("message only") << false << false << false << true << false << false << 0;
        QTest::newRow("open folder") << true << false << false << true << true << false << 0;
        QTest::newRow("exit") << true << true << false << false << false << true << 0;
        QTest::newRow("turn off") << false << false << true << false << false << true << 1;
        QTest::newRow("all three") << true << true << true << false << false << true << 1;
    }
    void completionActions() {
        QFETCH(bool, openDir);
        QFETCH(bool, exit);
        QFETCH(bool, turnOff);
        QFETCH(bool, message);
        QFETCH(bool, opened);
        QFETCH(bool, closed);
        QFETCH(int, powerOff);
        Window w;
        w.encoder->script(AllWell);
        w.addRows(2);
        w.completion(openDir, exit, turnOff);
        w.main->tbtnStartClick();
        QCOMPARE(w.statuses(), QStringList(2, StatusComplete));
        QCOMPARE(scripted().messages.size(), message ? 1 : 0);
        if (message) {
            QCOMPARE(scripted().messages[0].text, QStringLiteral("The joining is completed successfully."));
            QCOMPARE(scripted().messages[0].title, QStringLiteral("Complete"));
            QCOMPARE(scripted().messages[0].icon, platform::MsgIcon::Information);
        }
        QCOMPARE(scripted().shellOpened, opened ? QStringList{w.work(QStringLiteral("out"))} : QStringList());
        QCOMPARE(scripted().powerOffCalls, powerOff);
        QCOMPARE(w.main->isVisible(), !closed);
        // The idle controls come back even when the window closes.
        QVERIFY(w.button("tbtnStart")->isEnabled());
        QVERIFY(!w.button("tbtnStop")->isEnabled());
        if (closed)
            QVERIFY(w.folder.readPreferences().contains("movie.avi"));
    }

    // The first 20 chunks of a run are never read: the first row's run below moves nothing, the
    // second one's does. The joining run's position goes down and is cut before its "s".
    void barsFollowTheEncoder() {
        Window w;
        w.encoder->script("[run 0]\nchunks 20 40 Pos:  30.0s\\r\nwrite\nsummary 60\n"
                          "[run 1]\nchunks 25 40 Pos:  30.0s\\r\nwrite\nsummary 60\n"
                          "[run 2]\nchunks 25 40 nothing\\r\nprint Pos:  60.0s\\r\npause 60\nprint Pos:  30.0s\\r\n"
                          "pause 60\nprint Pos:  90.\npause 60\nwrite\nprint \\n\nsummary 60\n");
        w.addRows(2);
        QSignalSpy current(w.control<QProgressBar>("pgbCurrent"), &QProgressBar::valueChanged);
        QSignalSpy total(w.control<QProgressBar>("pgbTotal"), &QProgressBar::valueChanged);
        QStringList chunks;
        connect(w.memo(), &QPlainTextEdit::textChanged, w.main, [&] { chunks << w.memo()->toPlainText(); });
        w.main->tbtnStartClick();
        // Row 2 at 30 of 60 s: 50 %; total (60 + 30) / 120 / 2 = 37.5 %, to the even 38. The joining
        // run starts from position 0 (0 % and 50 %) and reaches 60 of 120 s: 50 % and 75 %; it never
        // goes back to 30 s, and the cut "90." is no position. Success sets 100.
        QCOMPARE(values(current), (QList<int>{50, 0, 50, 100}));
        QCOMPARE(values(total), (QList<int>{38, 50, 75, 100}));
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
        w.main->tbtnStartClick();
        // Only the success of the job moves the bar: the position after the zero byte is never seen.
        QCOMPARE(values(current), QList<int>{100});
    }

    void stopDuringTheThirdOfFiveRows() {
        Window w;
        w.encoder->script("[run 2]\nprint Pos: 1.0s\\r\nhang\n" + AllWell);
        w.addRows(5);
        writeFile(w.temp(4), "left by an earlier job");
        w.whenOutput(2, StatusConverting, [&] { w.button("tbtnStop")->click(); });
        w.main->tbtnStartClick();
        QCOMPARE(w.statuses(), (QStringList{StatusWaiting, StatusWaiting, StatusStop, StatusOK, StatusOK}));
        QCOMPARE(w.encoder->runs().size(), 3);
        QCOMPARE(messageTexts(), QStringList{QStringLiteral("The Coversion is canceled.")});
        QCOMPARE(scripted().messages[0].title, QStringLiteral("Cancel"));
        QCOMPARE(scripted().messages[0].icon, platform::MsgIcon::Information);
        for (int i = 0; i < 5; ++i)
            QVERIFY(!QFileInfo::exists(w.temp(i)));
        QVERIFY(w.idle());
    }

    // A Stop pressed between two runs: no further run starts.
    void stopBetweenTwoRuns() {
        Window w;
        w.encoder->script(AllWell);
        w.addRows(3);
        w.stopWhenStatus(0, StatusWaiting);
        w.main->tbtnStartClick();
        QCOMPARE(w.encoder->runs().size(), 1);
        QCOMPARE(w.statuses(), (QStringList{StatusWaiting, StatusStop, StatusOK}));
        QCOMPARE(messageTexts(), QStringList{QStringLiteral("The Coversion is canceled.")});
        QVERIFY(!QFileInfo::exists(w.temp(0)));
        QVERIFY(w.idle());
    }

    void stopDuringJoining() {
        Window w;
        // Runs 0 and 1 convert for the first job, 2 and 3 for the second, whose joining is run 4.
        w.encoder->script("[run 4]\nwrite partial\nprint Pos: 1.0s\\r\nhang\n" + AllWell);
        w.addRows(2);
        w.stopWhenStatus(0, StatusJoining);
        // The Stop above comes while the rows are marked; this one while the encoder runs.
        w.main->tbtnStartClick();
        QCOMPARE(w.encoder->runs().size(), 2);
        QCOMPARE(w.statuses(), QStringList(2, StatusStop));
        QCOMPARE(messageTexts(), QStringList{QStringLiteral("The Joining is canceled.")});
        QVERIFY(!QFileInfo::exists(w.output()->text()));

        scripted().reset();
        w.whenStatus(1, StatusJoining,
                     [&] { QTimer::singleShot(300, w.main, [&] { w.button("tbtnStop")->click(); }); });
        w.main->tbtnStartClick();
        QCOMPARE(w.encoder->runs().size(), 2 + 3);
        QCOMPARE(w.statuses(), QStringList(2, StatusStop));
        QCOMPARE(messageTexts(), QStringList{QStringLiteral("The Joining is canceled.")});
        for (int i = 0; i < 2; ++i)
            QVERIFY(!QFileInfo::exists(w.temp(i)));
        // The half-written output the stopped encoder began is not left behind.
        QCOMPARE(entries(w.work(QStringLiteral("out"))), QStringList());
        QVERIFY(w.idle());
    }

    void stopWhileIdleDoesNothing() {
        Window w;
        w.encoder->script(AllWell);
        w.addRows(2);
        w.main->tbtnStopClick();
        w.main->tbtnStartClick();
        QCOMPARE(w.statuses(), QStringList(2, StatusComplete));
        w.main->tbtnStopClick();
        QVERIFY(w.idle());
    }

    // Every failure of the encoder ends the job: the row says so, no later row starts, one message
    // names the file and quotes the encoder, nothing of the job is left, and no completion action runs.
    void failedRunEndsTheJob_data() {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<int>("runs");
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<QString>("names");
        QTest::addColumn<QString>("quotes");
        const QByteArray fatal = "print FATAL: Cannot open file\\nExiting...\\n\n";
        const QStringList second{StatusWaiting, StatusFailed, StatusOK};
        const QStringList joining(3, StatusFailed);
        dataRow("conversion exit 1", "[run 1]\n" + fatal + "exit 1\n" + AllWell, 2, second, "in 1.avi",
                "FATAL: Cannot open file\nExiting...");
        dataRow("conversion crash", "[run 0]\nprint Pos: 1.0s\\r\ncrash\n" + AllWell, 1,
                QStringList{StatusFailed, StatusOK, StatusOK}, "in 0.avi", "Pos: 1.0s");
        dataRow("conversion writes nothing", "[run 1]\n" + fatal + AllWell, 2, second, "in 1.avi", "Exiting...");
        dataRow("conversion writes empty file", "[run 2]\nwrite-empty\nsummary 60\n" + AllWell, 3,
                QStringList{StatusWaiting, StatusWaiting, StatusFailed}, "in 2.avi", QString());
        dataRow("conversion reports nothing", "[run 1]\nwrite\n" + AllWell, 2, second, "in 1.avi",
                "The encoder did not report a complete output.");
        dataRow("conversion with too few frames", "[run 1]\nwrite\nsummary 6\n" + AllWell, 2, second, "in 1.avi",
                "The output holds 180 video frames where 60.0 s at 30 frames per second need 1800.");
        dataRow("joining exit 2", "[run 3]\n" + fatal + "write partial\nexit 2\n" + AllWell, 4, joining,
                "out/movie.avi", "FATAL: Cannot open file");
        dataRow("joining writes empty file", "[run 3]\nwrite-empty\nsummary 60\n" + AllWell, 4, joining,
                "out/movie.avi", QString());
        dataRow("joining with too few frames", "[run 3]\nwrite\nsummary 20\n" + AllWell, 4, joining, "out/movie.avi",
                "The output holds 1800 video frames where 180.0 s at 30 frames per second need 5400.");
        dataRow("joining without sound", "[run 3]\nwrite\nsummary 60 none\n" + AllWell, 4, joining, "out/movie.avi",
                "The output holds no sound.");
    }
    void failedRunEndsTheJob() {
        QFETCH(QByteArray, script);
        QFETCH(int, runs);
        QFETCH(QStringList, statuses);
        QFETCH(QString, names);
        QFETCH(QString, quotes);
        Window w;
        w.encoder->script(script);
        w.addRows(3);
        w.completion(false, true, true);
        w.main->tbtnStartClick();
        QCOMPARE(w.encoder->runs().size(), runs);
        QCOMPARE(w.statuses(), statuses);
        QCOMPARE(scripted().messages.size(), 1);
        const testing::ShownMessage& m = scripted().messages[0];
        QVERIFY2(m.text.contains(QLatin1Char('"') + w.work(names) + QLatin1Char('"')), qPrintable(m.text));
        QVERIFY2(m.text.contains(quotes), qPrintable(m.text));
        QCOMPARE(m.icon, platform::MsgIcon::Error);
        for (int i = 0; i < 3; ++i)
            QVERIFY(!QFileInfo::exists(w.temp(i)));
        QCOMPARE(entries(w.work(QStringLiteral("out"))), QStringList());
        QCOMPARE(scripted().powerOffCalls, 0);
        QVERIFY(w.main->isVisible());
        QVERIFY(w.idle());
    }

    void encoderCannotStart() {
        Window w(Window::None);
        w.addRows(3);
        w.main->tbtnStartClick();
        QCOMPARE(OneMessage(), QStringLiteral("Error. Please re-install Tessaly|Tessaly"));
        QCOMPARE(scripted().messages[0].icon, platform::MsgIcon::None);
        QCOMPARE(scripted().messages[0].buttons, platform::Ok);
        QCOMPARE(w.statuses(), (QStringList{StatusFailed, StatusOK, StatusOK}));
        QVERIFY(w.idle());
    }

    void tempFolder_data() {
        QTest::addColumn<QString>("setting"); // "|" stands for the work folder
        QTest::addColumn<QString>("used");    // "<" stands for the program folder
        dataRow("without trailing separator", "|t e m p", "|t e m p/");
        dataRow("with trailing separator", "|t e m p/", "|t e m p/");
        dataRow("parent missing", "|no/such/dir", "<temp/");
        dataRow("empty", "", "<temp/");
        dataRow("blanks only", "   ", "<temp/");
    }
    void tempFolder() {
        QFETCH(QString, setting);
        QFETCH(QString, used);
        Window w;
        const auto expand = [&](QString text) {
            if (text.startsWith(QLatin1Char('|')))
                return w.work(text.mid(1));
            if (text.startsWith(QLatin1Char('<')))
                return w.folder.folder() + text.mid(1);
            return text;
        };
        w.encoder->script(AllWell);
        w.addRows(2);
        w.tempDir(expand(setting));
        w.main->tbtnStartClick();
        const QList<QStringList> runs = w.encoder->runs();
        QCOMPARE(runs.size(), 3);
        QCOMPARE(runs[0][2], expand(used) + QStringLiteral("0.avi"));
        QCOMPARE(runs[2][1], expand(used) + QStringLiteral("1.avi"));
        QCOMPARE(w.statuses(), QStringList(2, StatusComplete));
    }

    void tempFolderCannotBeCreated() {
        Window w;
        w.encoder->script(AllWell);
        w.addRows(2);
        const QString chosen = w.work(QStringLiteral("no/such/dir/"));
        w.tempDir(chosen);
        writeFile(w.folder.path(QStringLiteral("temp")), "a file where the folder should be");
        w.main->tbtnStartClick();
        QVERIFY(w.encoder->runs().isEmpty());
        QCOMPARE(scripted().messages.size(), 1);
        QVERIFY(scripted().messages[0].text.contains(chosen));
        QVERIFY(scripted().messages[0].text.contains(w.folder.path(QStringLiteral("temp/"))));
        QVERIFY(w.idle());
        QCOMPARE(w.statuses(), QStringList(2, StatusOK));
    }

    void outputIsAnIntermediate() {
        Window w;
        w.encoder->script(AllWell);
        w.addRows(2);
        QDir().mkpath(w.work(QStringLiteral("temp dir")));
        w.output()->setText(w.temp(1));
        w.main->tbtnStartClick();
        QVERIFY(w.encoder->runs().isEmpty());
        QCOMPARE(scripted().messages.size(), 1);
        QVERIFY(scripted().messages[0].text.contains(w.temp(1)));
        QVERIFY(w.idle());
    }

    // While the encoder prints nothing the window goes on: timers tick, the elapsed time moves, and
    // Stop ends the run at once.
    void silentEncoderKeepsTheWindowAlive() {
        Window w;
        w.encoder->script("[run 0]\nhang\n[run *]\nwrite\n");
        w.addRows(2);
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        ticker.start(20);
        QString elapsedSeen;
        w.whenStatus(0, StatusConverting, [&] {
            QTimer::singleShot(2300, w.main, [&] {
                elapsedSeen = w.control<QLabel>("labElapsed")->text();
                w.button("tbtnStop")->click();
            });
        });
        w.main->tbtnStartClick();
        QVERIFY(ticks >= 10);
        QVERIFY(!elapsedSeen.isEmpty());
        QCOMPARE(w.statuses(), (QStringList{StatusStop, StatusOK}));
        QCOMPARE(w.encoder->runs().size(), 1);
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

    // Closing the window mid-job stops the encoder, removes the job's files, and closes once the job
    // has unwound, writing the preferences.
    void closeDuringTheJob() {
        Window w;
        w.encoder->script("[run 1]\nprint Pos: 1.0s\\r\nhang\n" + AllWell);
        w.addRows(3);
        w.whenOutput(1, StatusConverting, [&] { w.main->close(); });
        w.main->tbtnStartClick();
        QVERIFY(!w.main->isVisible());
        QCOMPARE(w.encoder->runs().size(), 2);
        QVERIFY(scripted().messages.isEmpty());
        for (int i = 0; i < 3; ++i)
            QVERIFY(!QFileInfo::exists(w.temp(i)));
        QVERIFY(w.folder.readPreferences().contains("movie.avi"));
    }
};

TESSALY_TEST_MAIN(TestJob)
#include "tst_job.moc"
