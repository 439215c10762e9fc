// The settings of a profile that keeps the clips' own streams, as plain logic: what the OK check skips.
#include "profiles/OptionBuilder.h"
#include "profiles/OutputSettings.h"
#include "support/TestMain.h"

using testing::dataRow;

class TestCopySettings : public QObject {
    Q_OBJECT

private slots:
    // A copy keeps the clips' sizes, rates and bitrates, so their boxes, left empty or out of range,
    // stop nothing; a re-encoding profile still checks them.
    void checks_data() {
        QTest::addColumn<bool>("copies");
        QTest::addColumn<QString>("audioCodec");
        QTest::addColumn<QString>("audioBitrate");
        QTest::addColumn<QString>("failed");
        dataRow("re-encoding, boxes empty", false, "AAC", "", "Invalid Video Bitrate");
        dataRow("copying, boxes empty", true, "Copy", "", "");
        dataRow("copying, MP2 caption above its limit", true, "MP2", "160", "");
    }
    void checks() {
        QFETCH(bool, copies);
        QFETCH(QString, audioCodec);
        QFETCH(QString, audioBitrate);
        QFETCH(QString, failed);
        OutputSettingsState values;
        values.copies = copies;
        values.selectSize = false;
        values[ProfileSetting::AudioCodec].text = audioCodec;
        values[ProfileSetting::AudioBitrate].text = audioBitrate;
        const std::optional<FailedCheck> check = FirstFailedCheck(values);
        QCOMPARE(check ? check->title : QString(), failed);
    }
};

TESSALY_TEST_MAIN(TestCopySettings)
#include "tst_copy_settings.moc"
