// The settings of a profile that keeps the clips' own streams, as plain logic: what the OK check skips,
// and what the option builder makes of the shipped copying profiles.
#include "prefs/IniFile.h"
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

    void shippedProfiles_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("options");
        dataRow("MP4 copy", "Original quality MP4 (no re-encoding)", " -ovc copy -oac copy");
        dataRow("MKV copy", "Original quality MKV (no re-encoding)", " -ovc copy -oac copy");
        dataRow("re-encoding", "Any device MP4 (H.264 + AAC)", "");
    }
    void shippedProfiles() {
        QFETCH(QString, name);
        QFETCH(QString, options);
        const TIniFile profile(QStringLiteral(TESSALY_SOURCE_DIR "/data/Profiles/") + name + QStringLiteral(".bpf"));
        OutputSettingsState state;
        for (int n = 0; n < ProfileSettingCount; ++n)
            state.choices[n].position = ReadSectionChoices(profile, static_cast<ProfileSetting>(n)).index;
        QCOMPARE(PresetCopies(profile), !options.isEmpty());
        QCOMPARE(ProfileCopies(state, profile), !options.isEmpty());
        if (!options.isEmpty())
            QCOMPARE(BuildEncoderOptionText(state, profile), options);
    }
};

TESSALY_TEST_MAIN(TestCopySettings)
#include "tst_copy_settings.moc"
