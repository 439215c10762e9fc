#include "job/Progress.h"
#include "support/TestMain.h"

#include <QLocale>
#include <QTest>

#include <cfenv>
#include <cmath>
#include <optional>

using testing::dataRow;

using Opt = std::optional<double>;
Q_DECLARE_METATYPE(Opt)

namespace {
// Feeds the 20 chunks every run skips.
void skipChunks(PositionTracker& tracker) {
    for (int i = 0; i < PositionTracker::SkippedChunks; ++i)
        QVERIFY(!tracker.take(QStringLiteral("Pos:  99.0s  ")));
}
} // namespace

class TestProgress : public QObject {
    Q_OBJECT

private slots:
    void nearestTiesToEven_data() {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("expected");
        QTest::newRow("0.5") << 0.5 << 0.0;
        QTest::newRow("1.5") << 1.5 << 2.0;
        QTest::newRow("2.5") << 2.5 << 2.0;
        QTest::newRow("-2.5") << -2.5 << -2.0;
        QTest::newRow("31.25") << 31.25 << 31.0;
        QTest::newRow("49.5") << 49.5 << 50.0;
        QTest::newRow("2.500001") << 2.500001 << 3.0;
    }
    void nearestTiesToEven() {
        QFETCH(double, x);
        QFETCH(double, expected);
        QCOMPARE(Nearest(x), expected);
        // A rounding mode left behind by someone else changes nothing, and is given back.
        std::fesetround(FE_UPWARD);
        const double upward = Nearest(x);
        const int mode = std::fegetround();
        std::fesetround(FE_TONEAREST);
        QCOMPARE(upward, expected);
        QCOMPARE(mode, FE_UPWARD);
    }

    void bars_data() {
        QTest::addColumn<int>("stage");
        QTest::addColumn<double>("position");
        QTest::addColumn<double>("row");
        QTest::addColumn<double>("done");
        QTest::addColumn<double>("total");
        QTest::addColumn<Opt>("current");
        QTest::addColumn<Opt>("whole");
        const int conv = int(JobStage::Conversion);
        const int join = int(JobStage::Joining);
        QTest::newRow("second of 60+180 at 90") << conv << 90.0 << 180.0 << 60.0 << 240.0 << Opt(50) << Opt(31);
        QTest::newRow("row duration 0") << conv << 5.0 << 0.0 << 0.0 << 10.0 << Opt() << Opt(25);
        QTest::newRow("total duration 0") << conv << 5.0 << 10.0 << 0.0 << 0.0 << Opt(50) << Opt();
        QTest::newRow("past the row") << conv << 30.0 << 20.0 << 0.0 << 40.0 << Opt(150) << Opt(38);
        QTest::newRow("negative row") << conv << 3.0 << -1.0 << 0.0 << 9.0 << Opt(-300) << Opt(17);
        QTest::newRow("joining half") << join << 120.0 << 99.0 << 99.0 << 240.0 << Opt(50) << Opt(75);
        QTest::newRow("joining end") << join << 240.0 << 0.0 << 0.0 << 240.0 << Opt(100) << Opt(100);
        QTest::newRow("joining total 0") << join << 12.0 << 5.0 << 5.0 << 0.0 << Opt() << Opt();
    }
    void bars() {
        QFETCH(int, stage);
        QFETCH(double, position);
        QFETCH(double, row);
        QFETCH(double, done);
        QFETCH(double, total);
        QFETCH(Opt, current);
        QFETCH(Opt, whole);
        const BarValues values = ComputeBars(JobStage(stage), position, row, done, total);
        QCOMPARE(values.current, current);
        QCOMPARE(values.total, whole);
    }

    void barRange_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("shown"); // -1: refused
        QTest::newRow("0") << 0.0 << 0;
        QTest::newRow("100") << 100.0 << 100;
        QTest::newRow("101") << 101.0 << 100;
        QTest::newRow("65535") << 65535.0 << 100;
        QTest::newRow("65536") << 65536.0 << -1;
        QTest::newRow("-1") << -1.0 << -1;
        QTest::newRow("nan") << std::nan("") << -1;
    }
    void barRange() {
        QFETCH(double, value);
        QFETCH(int, shown);
        const std::optional<int> result = BarShows(value);
        QCOMPARE(result.value_or(-1), shown);
        ShownBars bars;
        bars.total = 42;
        QCOMPARE(ApplyBars({std::nullopt, value}, bars), shown >= 0);
        QCOMPARE(bars.total, shown >= 0 ? shown : 42);
    }

    // A refused value ends the update: what comes after it keeps its state.
    void applyStopsAtRefusedValue_data() {
        QTest::addColumn<Opt>("current");
        QTest::addColumn<Opt>("whole");
        QTest::addColumn<bool>("applied");
        QTest::addColumn<int>("currentShown");
        QTest::addColumn<int>("totalShown");
        QTest::addColumn<QString>("currentLabel");
        QTest::addColumn<QString>("totalLabel");
        dataRow("both fine", Opt(150), Opt(38), true, 100, 38, "100%", "38%");
        dataRow("current refused", Opt(-300), Opt(17), false, 7, 9, "old", "old");
        dataRow("total refused", Opt(20), Opt(70000), false, 20, 9, "old", "old");
        dataRow("current left alone", Opt(), Opt(12), true, 7, 12, "7%", "12%");
    }
    void applyStopsAtRefusedValue() {
        QFETCH(Opt, current);
        QFETCH(Opt, whole);
        QFETCH(bool, applied);
        QFETCH(int, currentShown);
        QFETCH(int, totalShown);
        QFETCH(QString, currentLabel);
        QFETCH(QString, totalLabel);
        ShownBars bars{7, 9, QStringLiteral("old"), QStringLiteral("old")};
        QCOMPARE(ApplyBars({current, whole}, bars), applied);
        QCOMPARE(bars.current, currentShown);
        QCOMPARE(bars.total, totalShown);
        QCOMPARE(bars.currentText, currentLabel);
        QCOMPARE(bars.totalText, totalLabel);
    }

    void remainingEstimate_data() {
        QTest::addColumn<int>("elapsed");
        QTest::addColumn<int>("percent");
        QTest::addColumn<int>("last");
        QTest::addColumn<int>("expected");
        QTest::newRow("25% after 60") << 60 << 25 << 7 << 180;
        QTest::newRow("100% after 60") << 60 << 100 << 7 << 0;
        QTest::newRow("0% keeps the last") << 60 << 0 << 7 << 7;
        QTest::newRow("3% after 10") << 10 << 3 << 0 << 323;
    }
    void remainingEstimate() {
        QFETCH(int, elapsed);
        QFETCH(int, percent);
        QFETCH(int, last);
        QFETCH(int, expected);
        QCOMPARE(RemainingEstimate(elapsed, percent, last), expected);
    }

    // The encoder writes a point; the locale of the user must not matter.
    void parsePosition_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Opt>("expected");
        QTest::newRow("blanks around") << "  12.5  " << Opt(12.5);
        QTest::newRow("whole") << "7" << Opt(7);
        QTest::newRow("plus") << "+3.25" << Opt(3.25);
        QTest::newRow("negative") << "-1.5" << Opt(-1.5);
        QTest::newRow("plus and minus") << "+-5" << Opt();
        QTest::newRow("two minus") << "--5" << Opt();
        QTest::newRow("sign alone") << "-" << Opt();
        QTest::newRow("exponent") << "1e2" << Opt(100);
        QTest::newRow("decimal comma") << "12,5" << Opt();
        QTest::newRow("empty") << "" << Opt();
        QTest::newRow("trailing text") << "12.5 (" << Opt();
        QTest::newRow("infinity") << "inf" << Opt();
        QTest::newRow("not a number") << "nan" << Opt();
    }
    void parsePosition() {
        QFETCH(QString, text);
        QFETCH(Opt, expected);
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(ParsePosition(text), expected);
        QLocale::setDefault(QLocale::c());
    }

    void firstTwentyChunksAreNeverRead() {
        PositionTracker tracker(JobStage::Conversion);
        tracker.startRun();
        skipChunks(tracker);
        QCOMPARE(tracker.runPosition(), 0.0);
        QVERIFY(tracker.positionText().isEmpty());
        QVERIFY(tracker.take(QStringLiteral("Pos:   5.0s   50f ( 2%)")));
        QCOMPARE(tracker.runPosition(), 5.0);
        // A new run skips its first 20 chunks again.
        tracker.startRun();
        QCOMPARE(tracker.runPosition(), 0.0);
        for (int i = 0; i < PositionTracker::SkippedChunks; ++i)
            QVERIFY(!tracker.take(QStringLiteral("Pos:   8.0s")));
        QCOMPARE(tracker.runPosition(), 0.0);
    }

    void onlyTheFirstPosCounts() {
        PositionTracker tracker(JobStage::Conversion);
        tracker.startRun();
        skipChunks(tracker);
        tracker.take(QStringLiteral("Pos:   1.5s  45f\rPos:   9.0s  270f\r"));
        QCOMPARE(tracker.runPosition(), 1.5);
        QCOMPARE(tracker.positionText(), QStringLiteral("   1.5"));
    }

    void chunkCutBeforeItsS() {
        PositionTracker tracker(JobStage::Conversion);
        tracker.startRun();
        skipChunks(tracker);
        tracker.take(QStringLiteral("Pos:   4.0s"));
        QVERIFY(tracker.take(QStringLiteral("Pos:   6.")));
        QVERIFY(tracker.positionText().isEmpty());
        QCOMPARE(tracker.runPosition(), 4.0);
        // A chunk without "Pos:" keeps the (empty) text.
        tracker.take(QStringLiteral("ms/frame"));
        QCOMPARE(tracker.runPosition(), 4.0);
    }

    void positionTextCarriesOverBetweenConversionRuns() {
        PositionTracker tracker(JobStage::Conversion);
        tracker.startRun();
        skipChunks(tracker);
        tracker.take(QStringLiteral("Pos:  3.0s"));
        tracker.startRun();
        for (int i = 0; i < PositionTracker::SkippedChunks; ++i)
            tracker.take(QStringLiteral("no position"));
        tracker.take(QStringLiteral("still no position"));
        QCOMPARE(tracker.runPosition(), 3.0);
        // A conversion position may go down.
        tracker.take(QStringLiteral("Pos:  1.0s"));
        QCOMPARE(tracker.runPosition(), 1.0);
    }

    void joiningPositionNeverGoesDown() {
        PositionTracker tracker(JobStage::Joining);
        tracker.startRun();
        skipChunks(tracker);
        tracker.take(QStringLiteral("Pos:  10.0s"));
        tracker.take(QStringLiteral("Pos:   0.2s"));
        QCOMPARE(tracker.runPosition(), 10.0);
        tracker.take(QStringLiteral("Pos:  12.5s"));
        QCOMPARE(tracker.runPosition(), 12.5);
    }

    // The position text as the read loop cuts it from a chunk: one sign at most, blanks around it.
    void signsInCutText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<double>>("expected");
        QTest::newRow("plus") << "  +5.5 " << std::optional<double>(5.5);
        QTest::newRow("plus minus") << "  +-7 " << std::optional<double>();
        QTest::newRow("minus plus") << " -+5.5" << std::optional<double>();
        QTest::newRow("two plus") << "++5.5 " << std::optional<double>();
    }
    void signsInCutText() {
        QFETCH(QString, text);
        QFETCH(std::optional<double>, expected);
        QCOMPARE(ParsePosition(text), expected);
    }

    void trackerKeepsPositionOnDoubleSign() {
        PositionTracker tracker(JobStage::Conversion);
        tracker.startRun();
        for (int i = 0; i < PositionTracker::SkippedChunks; ++i)
            tracker.take(QString());
        tracker.take(QStringLiteral("Pos:  12.3s  320f"));
        tracker.take(QStringLiteral("Pos: +-7s"));
        QCOMPARE(tracker.positionText(), QStringLiteral(" +-7"));
        QCOMPARE(tracker.runPosition(), 12.3);
    }
};

TESSALY_TEST_MAIN(TestProgress)
#include "tst_progress.moc"
