/*
 * Table-driven checks of the progress arithmetic and parsing a job relies on: rounding, turning a
 * position into row and whole-job percentages, deciding what the two bars may show, estimating the
 * time left, and reading positions out of encoder output chunks with PositionTracker. ComputeBars
 * yields optional percentages of the kind ApplyBars takes, and an empty optional means "no value"
 * in every table. Two slots change process-wide state, the rounding mode and the default locale,
 * and put it back before comparing.
 */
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

class TestProgress : public QObject {
    Q_OBJECT

private slots:
    void nearestTiesToEven_data() {
        testing::columns<double, double>({"x", "expected"});
        // Ties go to the even neighbour (0.5 to 0, 2.5 to 2, -2.5 to -2, 49.5 to 50), while
        // 2.500001 is no tie and goes up to 3.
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
        // The mode is restored before either comparison, because a failing QCOMPARE returns from
        // the slot and would otherwise leave upward rounding in force for later rows.
        std::fesetround(FE_TONEAREST);
        QCOMPARE(upward, expected);
        QCOMPARE(mode, FE_UPWARD);
    }

    void bars_data() {
        testing::columns<int, double, double, double, double, Opt, Opt>(
            {"stage", "position", "row", "done", "total", "current", "whole"});
        // The rows show how the whole bar is split: a conversion covers its first half as (done +
        // position) / total × 50, so 60 + 90 of 240 gives 31.25, shown as 31; joining covers the
        // second half, current being position / total, so 120 of 240 gives 50 and 50 + 50/2 gives
        // 75.
        const int conv = int(JobStage::Conversion);
        const int join = int(JobStage::Joining);
        QTest::newRow("second of 60+180 at 90") << conv << 90.0 << 180.0 << 60.0 << 240.0 << Opt(50) << Opt(31);
        QTest::newRow("row duration 0") << conv << 5.0 << 0.0 << 0.0 << 10.0 << Opt() << Opt(25);
        QTest::newRow("total duration 0") << conv << 5.0 << 10.0 << 0.0 << 0.0 << Opt(50) << Opt();
        // Nothing clamps here: 30 of 20 gives 150, and 30 of 40, halved, is 37.5, which rounds to
        // the even 38.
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
        const BarValues values = ComputeBars(JobStage(stage), position, row, done, total);
        QTEST(values.current, "current");
        QTEST(values.total, "whole");
    }

    void barRange_data() {
        // Values above 100 show as 100 up to 65535; 65536, -1 and NaN are refused, which the table
        // writes as -1.
        testing::columns<double, int>({"value", "shown"}); // -1: refused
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
        // With current left empty, ApplyBars reports whether the total was taken, and a refused
        // value must leave the earlier total of 42 in place.
        QCOMPARE(ApplyBars({std::nullopt, value}, bars), shown >= 0);
        QCOMPARE(bars.total, shown >= 0 ? shown : 42);
    }

    // A refused value ends the update: what comes after it keeps its state.
    void applyStopsAtRefusedValue_data() {
        testing::columns<Opt, Opt, bool, int, int, QString, QString>(
            {"current", "whole", "applied", "currentShown", "totalShown", "currentLabel", "totalLabel"});
        dataRow("both fine", Opt(150), Opt(38), true, 100, 38, "100%", "38%");
        dataRow("current refused", Opt(-300), Opt(17), false, 7, 9, "old", "old");
        // Here the current value, 20, is already shown when the total 70000 is refused, yet both
        // labels keep their old text.
        dataRow("total refused", Opt(20), Opt(70000), false, 20, 9, "old", "old");
        dataRow("current left alone", Opt(), Opt(12), true, 7, 12, "7%", "12%");
    }
    void applyStopsAtRefusedValue() {
        QFETCH(Opt, current);
        QFETCH(Opt, whole);
        ShownBars bars{7, 9, QStringLiteral("old"), QStringLiteral("old")};
        QTEST(ApplyBars({current, whole}, bars), "applied");
        QTEST(bars.current, "currentShown");
        QTEST(bars.total, "totalShown");
        QTEST(bars.currentText, "currentLabel");
        QTEST(bars.totalText, "totalLabel");
    }

    void remainingEstimate_data() {
        testing::columns<int, int, int, int>({"elapsed", "percent", "last", "expected"});
        // The rows fit elapsed × (100 − percent) / percent: 60 × 75 / 25 = 180, and 10 × 97 / 3 =
        // 323.3 giving 323; at 0% there is nothing to divide by, so the last estimate, 7, comes
        // back.
        QTest::newRow("25% after 60") << 60 << 25 << 7 << 180;
        QTest::newRow("100% after 60") << 60 << 100 << 7 << 0;
        QTest::newRow("0% keeps the last") << 60 << 0 << 7 << 7;
        QTest::newRow("3% after 10") << 10 << 3 << 0 << 323;
    }
    void remainingEstimate() {
        QFETCH(int, elapsed);
        QFETCH(int, percent);
        QFETCH(int, last);
        QTEST(RemainingEstimate(elapsed, percent, last), "expected");
    }

    // The encoder writes a point; the locale of the user must not matter.
    void parsePosition_data() {
        testing::columns<QString, Opt>({"text", "expected"});
        QTest::newRow("blanks around") << "  12.5  " << Opt(12.5);
        QTest::newRow("whole") << "7" << Opt(7);
        QTest::newRow("plus") << "+3.25" << Opt(3.25);
        QTest::newRow("negative") << "-1.5" << Opt(-1.5);
        QTest::newRow("plus and minus") << "+-5" << Opt();
        QTest::newRow("two minus") << "--5" << Opt();
        QTest::newRow("minus plus") << " -+5.5" << Opt();
        QTest::newRow("two plus") << "++5.5 " << Opt();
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
        // German writes a decimal comma, so a locale-dependent conversion would read "12,5" and
        // refuse "12.5"; the C locale is restored before QTEST, since a failing QTEST leaves the
        // slot.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const Opt parsed = ParsePosition(text);
        QLocale::setDefault(QLocale::c());
        QTEST(parsed, "expected");
    }

    // The chunks of runs fed to the tracker: each run ("|" starts another) begins with 20 chunks that
    // are never read; a chunk's position is the text between its first "Pos:" and the next "s".
    void tracker_data() {
        testing::columns<int, QStringList, double, QString>({"stage", "chunks", "position", "text"});
        const int conv = int(JobStage::Conversion);
        QTest::newRow("first twenty unread") << conv << QStringList() << 0.0 << "";
        QTest::newRow("then read") << conv << QStringList{"Pos:   5.0s   50f ( 2%)"} << 5.0 << "   5.0";
        // The "|" starts a new run, whose twenty skipped chunks leave the run position at 0 while
        // the text read before stays.
        QTest::newRow("twenty unread in the next run, the text carries over")
            << conv << QStringList{"Pos:   5.0s", "|"} << 0.0 << "   5.0";
        // In the new run a chunk without "Pos:" gives no new text, and the carried "  3.0" becomes
        // the run's position.
        QTest::newRow("the carried text gives the next run's position")
            << conv << QStringList{"Pos:  3.0s", "|", "no position"} << 3.0 << "  3.0";
        QTest::newRow("only the first Pos counts")
            << conv << QStringList{"Pos:   1.5s  45f\rPos:   9.0s  270f\r"} << 1.5 << "   1.5";
        // "Pos:   6." has no closing s, so it yields no position; after the next chunk the text is
        // empty while the position stays 4.0.
        QTest::newRow("cut before its s, then no Pos")
            << conv << QStringList{"Pos:   4.0s", "Pos:   6.", "ms/frame"} << 4.0 << "";
        QTest::newRow("a conversion position may go down")
            << conv << QStringList{"Pos:  3.0s", "Pos:  1.0s"} << 1.0 << "  1.0";
        QTest::newRow("a joining position never goes down")
            << int(JobStage::Joining) << QStringList{"Pos:  10.0s", "Pos:  12.5s", "Pos:   0.2s"} << 12.5 << "   0.2";
        QTest::newRow("two signs keep the position")
            << conv << QStringList{"Pos:  12.3s  320f", "Pos: +-7s"} << 12.3 << " +-7";
    }
    void tracker() {
        QFETCH(int, stage);
        QFETCH(QStringList, chunks);
        PositionTracker tracker{JobStage(stage)};
        // Each skipped chunk holds a readable position, and take() must still return false for it;
        // every chunk fed after that must return true.
        const auto startRun = [&tracker] {
            tracker.startRun();
            for (int i = 0; i < PositionTracker::SkippedChunks; ++i)
                QVERIFY(!tracker.take(QStringLiteral("Pos:  99.0s  ")));
        };
        startRun();
        for (const QString& chunk : chunks) {
            if (chunk == QLatin1String("|"))
                startRun();
            else
                QVERIFY(tracker.take(chunk));
        }
        QTEST(tracker.runPosition(), "position");
        QTEST(tracker.positionText(), "text");
    }
};

TESSALY_TEST_MAIN(TestProgress)
#include "tst_progress.moc"
