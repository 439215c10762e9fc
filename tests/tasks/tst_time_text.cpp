/*
 * Checks that FormatTimeText writes a length in seconds as hours:minutes:seconds with at most one
 * decimal digit, and that ParseTimeText reads such text back, giving -1 for malformed text. Each
 * `_data` slot adds named rows that its paired slot fetches and compares. Further slots check that
 * the default locale has no effect, that formatted text reads back within a tenth's rounding, and
 * that lengths far beyond any integer type keep their full hours.
 */
#include "support/TestMain.h"
#include "tasks/TimeText.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTest>

#include <cmath>

class TestTimeText : public QObject {
    Q_OBJECT

private slots:
    void format_data() {
        testing::columns<double, QString>({"seconds", "text"});
        QTest::newRow("whole") << 205.0 << "00:03:25";
        QTest::newRow("tenths") << 205.44 << "00:03:25.4";
        // 205.04 rounds to 205.0, and a zero tenth is left out rather than written as ".0".
        QTest::newRow("tenths round to 0") << 205.04 << "00:03:25";
        QTest::newRow("one hour") << 3600.0 << "01:00:00";
        QTest::newRow("zero") << 0.0 << "00:00:00";
        // 7.25 is exactly representable, so this row pins the tie rule: the tenth rounds to the
        // even 2, not up to 3.
        QTest::newRow("half goes to even") << 7.25 << "00:00:07.2";
        QTest::newRow("PlayTime 3723400") << 3723.4 << "01:02:03.4";
        QTest::newRow("100 hours") << 360000.0 << "100:00:00";
        // Rounding to tenths happens before the split into fields: 205.96 becomes 206.0, which
        // carries into whole seconds and is written without a decimal.
        QTest::newRow("carry into seconds") << 205.96 << "00:03:26";
        QTest::newRow("carry into minutes") << 59.97 << "00:01:00";
        QTest::newRow("carry into hours") << 3599.99 << "01:00:00";
        QTest::newRow("just below carry") << 12.94 << "00:00:12.9";
        // Negative and NaN input both format as zero rather than failing.
        QTest::newRow("negative reads as none") << -3.0 << "00:00:00";
        QTest::newRow("not a number reads as none") << std::nan("") << "00:00:00";
    }
    void format() {
        QFETCH(double, seconds);
        QTEST(FormatTimeText(seconds), "text");
    }

    void parse_data() {
        testing::columns<QString, double>({"text", "seconds"});
        QTest::newRow("tenths") << "00:03:25.4" << 205.4;
        QTest::newRow("single digits") << "1:2:3" << 3723.0;
        QTest::newRow("long hours") << "123:04:05" << 443'045.0;
        QTest::newRow("hundredths") << "00:00:01.25" << 1.25;
        // The seconds field may end in a dot, but each field needs a digit before any dot (see
        // "leading dot").
        QTest::newRow("trailing dot") << "00:00:05." << 5.0;
        // Exactly three colon-separated fields are required; two or four both give -1.
        QTest::newRow("two parts") << "00:03" << -1.0;
        QTest::newRow("empty") << "" << -1.0;
        QTest::newRow("no colon") << "205" << -1.0;
        QTest::newRow("leading dot") << "00:00:.5" << -1.0;
        QTest::newRow("letter hours") << "a:00:00" << -1.0;
        QTest::newRow("decimal comma") << "00:00:05,5" << -1.0;
        QTest::newRow("third colon") << "00:00:05:1" << -1.0;
        QTest::newRow("empty hours") << ":00:05" << -1.0;
        QTest::newRow("empty minutes") << "00::05" << -1.0;
        QTest::newRow("empty seconds") << "00:00:" << -1.0;
        QTest::newRow("sign") << "-1:00:00" << -1.0;
        QTest::newRow("blank") << " 1:00:00" << -1.0;
        QTest::newRow("exponent") << "00:00:1e1" << -1.0;
        QTest::newRow("fraction in minutes") << "00:1.5:00" << -1.0;
        QTest::newRow("size text") << "640x480" << -1.0;
    }
    void parse() {
        QFETCH(QString, text);
        QTEST(ParseTimeText(text), "seconds");
    }

    // A locale that writes decimal commas changes neither direction.
    void decimalCommaLocale() {
        const QLocale before;
        // The saved locale is restored before any QCOMPARE, because a failing compare returns from
        // the slot and would leave the German default set for later slots.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const double parsed = ParseTimeText(QStringLiteral("00:00:05.5"));
        const double comma = ParseTimeText(QStringLiteral("00:00:05,5"));
        const QString text = FormatTimeText(3723.4);
        QLocale::setDefault(before);
        QCOMPARE(parsed, 5.5);
        QCOMPARE(comma, -1.0);
        QCOMPARE(text, QStringLiteral("01:02:03.4"));
    }

    // Every text the formatter writes reads back to within 0.05 s, tenths of .95 and above included.
    void roundTrip() {
        // A step of 7 hundredths shares no factor with 100, so over 0 to 4000 s every hundredths
        // ending 0.00 to 0.99 is tried.
        for (int hundredths = 0; hundredths <= 400'000; hundredths += 7) {
            const double seconds = hundredths / 100.0;
            const QString text = FormatTimeText(seconds);
            const double back = ParseTimeText(text);
            if (std::abs(back - seconds) > 0.05 + 1e-9)
                QFAIL(qPrintable(QStringLiteral("%1 s gives %2, read back as %3").arg(seconds).arg(text).arg(back)));
        }
        // Values whose tenth rounds up into the next second, minute or hour, plus one far above
        // 4000 s.
        for (double seconds : {0.95, 0.999, 59.95, 3599.951, 359999.96, 1e7 + 0.97}) {
            const double back = ParseTimeText(FormatTimeText(seconds));
            QVERIFY2(std::abs(back - seconds) <= 0.05 + 1e-6, qPrintable(FormatTimeText(seconds)));
        }
    }

    // A broken file can claim a length far beyond any integer type; it must still give its time text,
    // hours and all, instead of an overflowing conversion.
    void hugeLengths_data() {
        testing::columns<double, QString>({"seconds", "text"});
        // Both directions must match exactly, so the hours field carries every digit even past the
        // 64-bit range.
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
        // 1e300 s is about 2.78e296 hours, a 297-digit hours field followed by two-digit minutes
        // and seconds.
        QVERIFY2(QRegularExpression(QStringLiteral("\\A[0-9]{297}:[0-9]{2}:[0-9]{2}\\z")).match(text).hasMatch(),
                 qPrintable(text));
        // A read of that many digits is only expected to agree with 1e300 within a relative 1e-12.
        QVERIFY(std::abs(ParseTimeText(text) - 1e300) <= 1e300 * 1e-12);
    }
};

TESSALY_TEST_MAIN(TestTimeText)
#include "tst_time_text.moc"
