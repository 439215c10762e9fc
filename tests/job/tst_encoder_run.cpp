#include "job/EncoderRun.h"
#include "support/FakeEncoder.h"
#include "support/ProgramFolder.h"
#include "support/TestMain.h"

#include <QTest>
#include <QTimer>

using testing::FakeEncoder;
using testing::ProgramFolder;

Q_DECLARE_METATYPE(EncoderRun::Outcome)

namespace {
struct Result {
    EncoderRun::Outcome outcome;
    QList<QByteArray> chunks;
};

Result runScript(const QByteArray& script, const QStringList& arguments = {}) {
    ProgramFolder folder;
    FakeEncoder encoder(folder);
    encoder.script(script);
    EncoderRun run;
    Result result;
    result.outcome = run.run(folder.path(QStringLiteral("kelto.dll")), arguments,
                             [&](const QByteArray& chunk) { result.chunks << chunk; });
    return result;
}
} // namespace

class TestEncoderRun : public QObject {
    Q_OBJECT

private slots:
    void outcomes_data() {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<EncoderRun::Outcome>("outcome");
        QTest::newRow("exit 0") << QByteArray("[run *]\nprint done\\n\nexit 0\n") << EncoderRun::Outcome::Exited;
        QTest::newRow("exit 1") << QByteArray("[run *]\nprint no\\n\nexit 1\n") << EncoderRun::Outcome::Failed;
        QTest::newRow("exit 4") << QByteArray("[run *]\nexit 4\n") << EncoderRun::Outcome::Failed;
        QTest::newRow("crash") << QByteArray("[run *]\nprint Pos: 1.0s\ncrash\n") << EncoderRun::Outcome::Failed;
    }
    void outcomes() {
        QFETCH(QByteArray, script);
        QFETCH(EncoderRun::Outcome, outcome);
        QCOMPARE(runScript(script).outcome, outcome);
    }

    void programMissing() {
        ProgramFolder folder;
        EncoderRun run;
        int chunks = 0;
        QCOMPARE(run.run(folder.path(QStringLiteral("kelto.dll")), {}, [&](const QByteArray&) { ++chunks; }),
                 EncoderRun::Outcome::NotStarted);
        QCOMPARE(chunks, 0);
    }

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
        const Result result =
            runScript("[run *]\nchunks 3 80 Pos: 1.0s\\r\nstderr FATAL: broken\\n\npause 80\nprint last words\n");
        QCOMPARE(result.chunks,
                 (QList<QByteArray>{"Pos: 1.0s\r", "Pos: 1.0s\r", "Pos: 1.0s\r", "FATAL: broken\n", "last words"}));
    }

    void argumentsArriveWhole() {
        ProgramFolder folder;
        FakeEncoder encoder(folder);
        encoder.script("[run *]\nexit 0\n");
        const QStringList arguments{QStringLiteral("/a b/\"q\" Ünï.avi"), QStringLiteral("-o"), QStringLiteral("x y")};
        EncoderRun run;
        run.run(folder.path(QStringLiteral("kelto.dll")), arguments, [](const QByteArray&) {});
        QCOMPARE(encoder.runs(), QList<QStringList>{arguments});
    }

    void lastLinesQuoteTheEnd() {
        ProgramFolder folder;
        FakeEncoder encoder(folder);
        encoder.script("[run *]\nprint Pos: 1.0s\\rPos: 2.0s\\r\\n\\nFATAL: Cannot initialize video driver.\\n\\n"
                       "Exiting...\\n\nexit 1\n");
        EncoderRun run;
        QCOMPARE(run.run(folder.path(QStringLiteral("kelto.dll")), {}, [](const QByteArray&) {}),
                 EncoderRun::Outcome::Failed);
        QCOMPARE(run.lastLines(2), QStringLiteral("FATAL: Cannot initialize video driver.\nExiting..."));
        QCOMPARE(run.lastLines(), QStringLiteral("Pos: 1.0s\nPos: 2.0s\nFATAL: Cannot initialize video "
                                                 "driver.\nExiting..."));
    }

    // An encoder that prints nothing leaves the event loop running: timers fire, and a kill from one
    // of them ends the run at once.
    void silentEncoderKeepsEventsFlowing() {
        ProgramFolder folder;
        FakeEncoder encoder(folder);
        encoder.script("[run *]\nprint started\nhang\n");
        EncoderRun run;
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        ticker.start(10);
        QTimer::singleShot(400, [&] {
            QVERIFY(ticks > 0);
            run.kill();
        });
        QCOMPARE(run.run(folder.path(QStringLiteral("kelto.dll")), {}, [](const QByteArray&) {}),
                 EncoderRun::Outcome::Killed);
        QVERIFY(ticks >= 3);
    }

    void killWithoutRunDoesNothing() {
        EncoderRun run;
        run.kill();
        QCOMPARE(runScript("[run *]\nexit 0\n").outcome, EncoderRun::Outcome::Exited);
    }
};

TESSALY_TEST_MAIN(TestEncoderRun)
#include "tst_encoder_run.moc"
