#include "support/TestMain.h"
#include "tasks/TimeText.h"

#include <QRegularExpression>
#include <QTest>

#include <cmath>

// A broken file can claim a length far beyond any integer type; it must still give its time text,
// hours and all, instead of an overflowing conversion.
class TestTimeTextRange : public QObject {
    Q_OBJECT

private slots:
    void hugeLengths_data() {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("2^63 s") << 9223372036854775808.0 << "2562047788015215:30:08";
        QTest::newRow("1e19 s") << 1e19 << "2777777777777777:46:40";
        QTest::newRow("PlayTime 1.8e25 ms") << 1.8e22 << "5000000000000000000:00:00";
    }
    void hugeLengths() {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(FormatTimeText(seconds), text);
        QCOMPARE(ParseTimeText(text), seconds);
    }

    void largestLength() {
        const QString text = FormatTimeText(1e300);
        QVERIFY2(QRegularExpression(QStringLiteral("\\A[0-9]{297}:[0-9]{2}:[0-9]{2}\\z")).match(text).hasMatch(),
                 qPrintable(text));
        QVERIFY(std::abs(ParseTimeText(text) - 1e300) <= 1e300 * 1e-12);
    }
};

TESSALY_TEST_MAIN(TestTimeTextRange)
#include "tst_time_text_range.moc"
