/*
 * Drives EncoderRun against a scripted fake encoder placed as kelto.dll in a program folder. The
 * tests check how it reports its outcome, cuts the encoder's output into chunks, keeps the last
 * lines, passes arguments and can be killed. runScript builds the folder, the encoder and the run
 * for one script. await then collects the chunks, starts the run, waits for ended and reads the
 * outcome and last lines. Further slots check how RunShortfall reads an outcome and a last line,
 * and the argument and text forms of the command builders.
 */
#include "job/EncoderCommand.h"
#include "job/EncoderRun.h"
#include "support/FakeEncoder.h"
#include "support/ProgramFolder.h"
#include "support/TestMain.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using testing::dataRow;
using testing::FakeEncoder;
using testing::ProgramFolder;

// Lets Outcome and EncoderCommand values sit in QTest data columns and come back out of the
// QVariant that the ended spy records.
Q_DECLARE_METATYPE(EncoderRun::Outcome)
Q_DECLARE_METATYPE(EncoderCommand)

namespace {
// Outcome stays NotStarted unless an ended signal is read into it.
struct Result {
    EncoderRun::Outcome outcome = EncoderRun::Outcome::NotStarted;
    QList<QByteArray> chunks;
    QString lastLines;
};

// Starts `run` on the program folder's kelto.dll and lets the event loop run until its end.
Result await(EncoderRun& run, const ProgramFolder& folder, const QStringList& arguments = {}) {
    Result result;
    // The lambda captures result by reference, which holds only because await returns after ended,
    // by which point no further chunk is expected.
    QObject::connect(&run, &EncoderRun::chunk, [&](const QByteArray& chunk) { result.chunks << chunk; });
    QSignalSpy ended(&run, &EncoderRun::ended);
    run.start(folder.path(QStringLiteral("kelto.dll")), arguments);
    // The spy is checked first because ended may already have been emitted inside start, and wait
    // only counts emissions that come after it is called.
    if (ended.isEmpty() && !ended.wait(20000))
        qFatal("the encoder run never ended");
    // The first argument of the first ended emission carries the Outcome.
    result.outcome = ended.first().first().value<EncoderRun::Outcome>();
    result.lastLines = run.lastLines();
    return result;
}

Result runScript(const QByteArray& script, const QStringList& arguments = {}) {
    ProgramFolder folder;
    FakeEncoder encoder(folder);
    encoder.script(script);
    EncoderRun run;
    return await(run, folder, arguments);
}
} // namespace

class TestEncoderRun : public QObject {
    Q_OBJECT

private slots:
    void outcomes_data() {
        testing::columns<QByteArray, EncoderRun::Outcome>({"script", "outcome"});
        // Only exit 0 counts as Exited; a non-zero exit and a crash both give Failed.
        QTest::newRow("exit 0") << QByteArray("[run *]\nprint done\\n\nexit 0\n") << EncoderRun::Outcome::Exited;
        QTest::newRow("exit 1") << QByteArray("[run *]\nprint no\\n\nexit 1\n") << EncoderRun::Outcome::Failed;
        QTest::newRow("crash") << QByteArray("[run *]\nprint Pos: 1.0s\ncrash\n") << EncoderRun::Outcome::Failed;
    }
    void outcomes() {
        QFETCH(QByteArray, script);
        QTEST(runScript(script).outcome, "outcome");
    }

    // The encoder's own verdict is the one Tessaly reads: a complete output is exit 0 with a summary
    // as the last line, whatever numbers the summary holds.
    void shortfall_data() {
        testing::columns<EncoderRun::Outcome, QString, QString>({"outcome", "lastLine", "shortfall"}); // "-": complete
        const QString summary = QStringLiteral("Summary: video_frames=3 fps=30.000 video_seconds=0.100 "
                                               "audio_seconds=none");
        const QString unreported = QStringLiteral("The encoder did not report a complete output.");
        QTest::newRow("exit 0, summary") << EncoderRun::Outcome::Exited << summary << "-";
        QTest::newRow("exit 0, no summary") << EncoderRun::Outcome::Exited << "Pos: 60.0s" << unreported;
        // "fps=30,0" does not count as a summary, so a line that only begins with "Summary:" is
        // not enough.
        QTest::newRow("exit 0, damaged summary")
            << EncoderRun::Outcome::Exited << "Summary: video_frames=3 fps=30,0" << unreported;
        // For Failed, RunShortfall returns an empty string, which is present, unlike the nullopt
        // that value_or turns into "-" for a complete run.
        QTest::newRow("exit 1, summary") << EncoderRun::Outcome::Failed << summary << QString();
        QTest::newRow("exit 1, error") << EncoderRun::Outcome::Failed << "Error: no picture" << QString();
    }
    void shortfall() {
        QFETCH(EncoderRun::Outcome, outcome);
        QFETCH(QString, lastLine);
        QTEST(RunShortfall(outcome, lastLine).value_or(QStringLiteral("-")), "shortfall");
    }

    // 39000 bytes arrive in total, with no chunk empty or larger than ChunkSize. With chunks of
    // 4095 bytes, the 30000 need at least 8 and the 9000 at least 3.
    void chunksHoldAtMost4095Bytes() {
        const Result result = runScript("[run *]\nflood 30000\npause 50\nflood 9000\nexit 0\n");
        QCOMPARE(result.outcome, EncoderRun::Outcome::Exited);
        qint64 total = 0;
        for (const QByteArray& chunk : result.chunks) {
            QVERIFY(chunk.size() <= EncoderRun::ChunkSize);
            QVERIFY(!chunk.isEmpty());
            total += chunk.size();
        }
        QCOMPARE(total, 39000);
        QVERIFY(result.chunks.size() >= 10);
    }

    // Output written apart in time arrives as chunks of its own, standard error included, and the
    // last words before the end are never lost.
    void pausedOutputMakesChunks() {
        // The three progress pieces arrive as three chunks, the standard error line as one of its
        // own, and the final print without a line end still arrives as it is.
        const Result result =
            runScript("[run *]\nchunks 3 80 Pos: 1.0s\\r\nstderr FATAL: broken\\n\npause 80\nprint last words\n");
        QCOMPARE(result.chunks,
                 (QList<QByteArray>{"Pos: 1.0s\r", "Pos: 1.0s\r", "Pos: 1.0s\r", "FATAL: broken\n", "last words"}));
    }

    void argumentsArriveWhole() {
        ProgramFolder folder;
        FakeEncoder encoder(folder);
        encoder.script("[run *]\nexit 0\n");
        // The blank, the quotes and the non-ASCII letters must all reach the encoder as one
        // argument each; runs() must record exactly one call with these three.
        const QStringList arguments{QStringLiteral("/a b/\"q\" Ünï.avi"), QStringLiteral("-o"), QStringLiteral("x y")};
        EncoderRun run;
        await(run, folder, arguments);
        QCOMPARE(encoder.runs(), QList<QStringList>{arguments});
    }

    // The last lines are quoted whole, also when they come just before the end while the reading is
    // paced (past the first chunks).
    void lastLinesQuoteTheEnd_data() {
        testing::columns<QByteArray, QString>({"before", "quotedBefore"}); // six lines are quoted
        dataRow("first chunk", QByteArray(), QString());
        // The end of the script gives four quoted lines, so the paced row adds two of its thirty
        // "Pos: 0.5s" pieces to make six; "\r" ends a line just as "\n" does.
        dataRow("paced reading", QByteArray("chunks 30 2 Pos: 0.5s\\r\n"), QStringLiteral("Pos: 0.5s\nPos: 0.5s\n"));
    }
    void lastLinesQuoteTheEnd() {
        QFETCH(QByteArray, before);
        QFETCH(QString, quotedBefore);
        const Result result = runScript("[run *]\n" + before +
                                        "print Pos: 1.0s\\rPos: 2.0s\\r\\n\\nFATAL: Cannot initialize video "
                                        "driver.\\n\\nExiting...\\n\nexit 1\n");
        // The blank lines from "\r\n\n" and "\n\n" are not counted, and the lines are joined with
        // "\n" and no line end after the last.
        QCOMPARE(result.outcome, EncoderRun::Outcome::Failed);
        QCOMPARE(result.lastLines, quotedBefore + QStringLiteral("Pos: 1.0s\nPos: 2.0s\nFATAL: Cannot initialize "
                                                                 "video driver.\nExiting..."));
    }

    // An encoder that prints nothing leaves the event loop running: timers fire, and a kill from one
    // of them ends the run at once.
    void silentEncoderKeepsEventsFlowing() {
        ProgramFolder folder;
        FakeEncoder encoder(folder);
        // "hang" never ends by itself, so only the kill at 400 ms ends the run. A 10 ms ticker
        // that fires at least three times shows that await's wait keeps serving events.
        encoder.script("[run *]\nprint started\nhang\n");
        EncoderRun run;
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        ticker.start(10);
        QTimer::singleShot(400, [&] { run.kill(); });
        QCOMPARE(await(run, folder).outcome, EncoderRun::Outcome::Killed);
        QVERIFY(ticks >= 3);
    }

    // Every command: each path one argument, untouched, and the option text split at its blanks.
    void conversion_data() {
        testing::columns<EncoderCommand, QStringList, QString>({"command", "arguments", "text"});
        const QString options = QStringLiteral(" -ovc lavc -lavcopts vcodec=mpeg4 -vf scale=320:240 -srate ");
        // Row index 1 of 5 becomes "-row 2/5", counted from one. "-ofps 30" comes before the
        // options, and the options' trailing blank leaves two blanks before "-row" in the text.
        dataRow("conversion, row 2 of 5", ConversionCommand("/v/my \"best\" Käse.avi", "/t m p/1.avi", options, 1, 5),
                QStringList{"/v/my \"best\" Käse.avi", "-o", "/t m p/1.avi", "-ofps", "30", "-ovc", "lavc", "-lavcopts",
                            "vcodec=mpeg4", "-vf", "scale=320:240", "-srate", "-row", "2/5"},
                " \"/v/my \"best\" Käse.avi\" -o \"/t m p/1.avi\" -ofps 30 -ovc lavc -lavcopts vcodec=mpeg4 -vf "
                "scale=320:240 -srate  -row 2/5");
        // A copying conversion adds no "-ofps"; the reference clip follows "-ref" and is quoted in
        // the text like the other paths.
        dataRow("copying conversion",
                CopyConversionCommand("/v/b.mp4", "/t/1.avi", "/v/a b.mp4", " -ovc copy -oac copy"),
                QStringList{"/v/b.mp4", "-o", "/t/1.avi", "-ovc", "copy", "-oac", "copy", "-ref", "/v/a b.mp4"},
                " \"/v/b.mp4\" -o \"/t/1.avi\" -ovc copy -oac copy -ref \"/v/a b.mp4\"");
        // One "-measured" goes with each input, in order: -23.456 is written to two decimals as
        // -23.46, and a missing loudness as "none".
        dataRow("join with each row's loudness",
                JoiningCommand({"/t/0.avi", "/t/1.avi"}, "/o/m.mkv", " -ovc copy -oac copy -loudness -16", {},
                               {-23.456, std::nullopt}),
                QStringList{"/t/0.avi", "/t/1.avi", "-o", "/o/m.mkv", "-ovc", "copy", "-oac", "copy", "-loudness",
                            "-16", "-measured", "-23.46", "-measured", "none"},
                " \"/t/0.avi\" \"/t/1.avi\" -o \"/o/m.mkv\"  -ovc copy -oac copy -loudness -16 -measured -23.46 "
                "-measured none");
    }
    void conversion() {
        QFETCH(EncoderCommand, command);
        QTEST(command.arguments, "arguments");
        QTEST(command.text, "text");
    }

    void joining_data() {
        testing::columns<QStringList, QString, QString, QStringList, QString>(
            {"inputs", "output", "options", "arguments", "text"});
        // Same rows as the plain joining test in tst_encoder_contract, here read through QTEST.
        dataRow("two files", QStringList{"/t/0.avi", "/t/1.avi"}, "/o/movie.avi",
                " -ovc lavc -lavcopts vcodec=mpeg4:vbitrate=800 -oac mp3lame",
                QStringList{"/t/0.avi", "/t/1.avi", "-o", "/o/movie.avi", "-ovc", "lavc", "-lavcopts",
                            "vcodec=mpeg4:vbitrate=800", "-oac", "mp3lame"},
                " \"/t/0.avi\" \"/t/1.avi\" -o \"/o/movie.avi\"  -ovc lavc -lavcopts vcodec=mpeg4:vbitrate=800 -oac "
                "mp3lame");
        dataRow("runs of blanks dropped", QStringList{"/a b/0.avi"}, "/o \"x\"/m é.mpg", "  -ovc  lavc   -ofps 25 ",
                QStringList{"/a b/0.avi", "-o", "/o \"x\"/m é.mpg", "-ovc", "lavc", "-ofps", "25"},
                " \"/a b/0.avi\" -o \"/o \"x\"/m é.mpg\"   -ovc  lavc   -ofps 25 ");
        dataRow("no options", QStringList{"/t/0.avi"}, "/o/m.avi", QString(), QStringList{"/t/0.avi", "-o", "/o/m.avi"},
                " \"/t/0.avi\" -o \"/o/m.avi\" ");
    }
    void joining() {
        QFETCH(QStringList, inputs);
        QFETCH(QString, output);
        QFETCH(QString, options);
        const EncoderCommand command = JoiningCommand(inputs, output, options);
        QTEST(command.arguments, "arguments");
        QTEST(command.text, "text");
    }
};

TESSALY_TEST_MAIN(TestEncoderRun)
#include "tst_encoder_run.moc"
