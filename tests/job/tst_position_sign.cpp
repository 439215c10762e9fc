/*
 * Checks that a position with more than one sign, in either order, is refused while a single plus
 * is accepted, and that PositionTracker, fed past its skipped chunks after startRun, keeps its
 * last position when such a chunk arrives.
 */
#include "job/Progress.h"
#include "support/TestMain.h"

#include <QTest>

#include <optional>

// The position text as the read loop cuts it from a chunk: one sign at most, blanks around it.
class TestPositionSign : public QObject {
    Q_OBJECT

private slots:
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
        // The cut text is stored as it stood, leading blank included, even though it does not
        // parse, while the position stays at 12.3.
        QCOMPARE(tracker.positionText(), QStringLiteral(" +-7"));
        QCOMPARE(tracker.runPosition(), 12.3);
    }
};

TESSALY_TEST_MAIN(TestPositionSign)
#include "tst_position_sign.moc"
