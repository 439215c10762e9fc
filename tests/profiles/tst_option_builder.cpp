/*
 * Checks BuildEncoderOptionText against a small profile written to a temporary folder, whose value
 * keys are chosen so that each lookup shows in the option text it produces. Rows either build an
 * OutputSettingsState from scratch or change one setting of a shared full state, then compare the
 * whole text or, for the MP2 limit, only the audio bitrate part. initTestCase must run first,
 * because it writes the profile that rows with withProfile read; the other rows name a file that
 * is never written, so their text shows what the builder produces when no profile value is found.
 */
#include "prefs/IniFile.h"
#include "profiles/OptionBuilder.h"
#include "support/TestMain.h"

#include <QTemporaryDir>
#include <QTest>

#include <functional>

using testing::dataRow;

namespace {
using enum ProfileSetting;

// A state from positions and texts, one entry per setting that is not left empty.
OutputSettingsState State(std::initializer_list<std::pair<ProfileSetting, ProfileChoice>> choices) {
    OutputSettingsState state;
    // Settings missing from the list keep what a default-constructed state holds, so a row names
    // only the settings it needs.
    for (const auto& [setting, choice] : choices)
        state[setting] = choice;
    return state;
}

// A profile whose value keys make every lookup visible in the result.
const QByteArray Profile = "[Video Codec]\nvalue0=mpeg4\nvalue1=wmv2\nvalue2=copy\n"
                           "[Video Size]\nvalue0=320:240\nvalue1=720:480\n"
                           "[Aspect]\nvalue1=16/9\nvalue2=4:3\nvalue-1=2.35\n"
                           "[Audio Codec]\nvalue0=mp3\nvalue1=mp2\nvalue2=vorbis\n"
                           "[MP3 Encode]\nvalue0=vbr\nvalue1=cbr\nvalue2=abr\nvalue3=VBR\n"
                           "[VBR Quality]\nvalue0=0\nvalue4=4\n"
                           "[ABR CBR Bitrate]\nvalue0=128\nvalue1=192\n"
                           "[Channels]\nvalue0=1\nvalue1=2\n"
                           "[Loudness]\nvalue0=\nvalue1=-16\nvalue2=-23\n"
                           "[Joins]\nvalue0=cut\nvalue1=fade\n";
} // namespace

// Lets OutputSettingsState sit in a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(OutputSettingsState)

class TestOptionBuilder : public QObject {
    Q_OBJECT

private:
    // Lives as long as the test object, so Test.bpf stays on disk for every data row.
    QTemporaryDir m_dir;
    QString m_profile;

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_profile = m_dir.filePath(QStringLiteral("Test.bpf"));
        QFile file(m_profile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(Profile);
    }

    void optionText_data() {
        testing::columns<bool, OutputSettingsState, QString>({"withProfile", "state", "expected"});

        // The worked example: every list empty, nothing selected, empty texts.
        dataRow("worked example, no profile", false, OutputSettingsState(),
                " -ovc lavc -lavcopts vcodec=mpeg4:vbitrate=:mbd=2:aspect=16:9 -oac lavc -lavcopts "
                "acodec=ac3:abitrate= -channels 2 -vf scale=640:480 -srate ");
        // Only the codec text is set, at position -1; with no profile the expected text still
        // takes the mp3lame route with vbr=2:q=6.
        const OutputSettingsState mp3 = State({{AudioCodec, {-1, "MP3"}}});
        dataRow("worked example with MP3", false, mp3,
                " -ovc lavc -lavcopts vcodec=mpeg4:vbitrate=:mbd=2:aspect=16:9 -oac mp3lame -lameopts vbr=2:q=6 "
                "-channels 2 -vf scale=640:480 -srate ");

        // Positions pick value keys in Profile: VideoCodec 1 gives wmv2, VideoSize 1 gives
        // 720:480, Channels 0 gives 1 and VbrQuality 4 gives value4=4, seen as q=4. The texts
        // supply the 1500 video bitrate and the 44100 sample rate. Aspect 0 has no value0 key in
        // [Aspect], and the expected text for it is autoaspect.
        const OutputSettingsState full = State({{VideoCodec, {1, ""}},
                                                {VideoBitrate, {-1, "1500"}},
                                                {Aspect, {0, ""}},
                                                {VideoSize, {1, ""}},
                                                {AudioCodec, {0, "MP3"}},
                                                {AudioBitrate, {-1, "192"}},
                                                {Mp3Encode, {0, ""}},
                                                {VbrQuality, {4, ""}},
                                                {AbrCbrBitrate, {1, ""}},
                                                {Channels, {0, ""}},
                                                {SampleRate, {-1, "44100"}}});
        // The full state as the row changes it, and its text with the row's aspect, audio and size.
        const auto changed = [&full](const std::function<void(OutputSettingsState&)>& change) {
            // A copy, so each row changes only its own state and full stays the same for the next
            // row.
            OutputSettingsState state = full;
            change(state);
            return state;
        };
        // The size defaults to 720:480 because full selects VideoSize position 1.
        const auto text = [](const QString& aspect, const QString& audio, const QString& size = "720:480") {
            return " -ovc lavc -lavcopts vcodec=wmv2:vbitrate=1500:mbd=2:" + aspect + " -oac " + audio +
                   " -channels 1 -vf scale=" + size + " -srate 44100";
        };
        const QString vbr = QStringLiteral("mp3lame -lameopts vbr=2:q=4");
        dataRow("vbr quality 4, auto aspect", true, full, text("autoaspect", vbr));
        // Position 1 reads value1=cbr, and br=192 comes from AbrCbrBitrate position 1, value1=192.
        dataRow("cbr with bitrate 192", true, changed([](auto& s) { s[Mp3Encode].position = 1; }),
                text("autoaspect", "mp3lame -lameopts cbr:br=192"));
        // "VBR" is not "vbr": passed on as a mode name.
        dataRow("mode VBR in capitals is a mode name", true, changed([](auto& s) { s[Mp3Encode].position = 3; }),
                text("autoaspect", "mp3lame -lameopts VBR:br=192"));
        dataRow("aspect position 2", true, changed([](auto& s) { s[Aspect].position = 2; }), text("aspect=4:3", vbr));
        // Position -1 makes the lookup read the key value-1, whose 2.35 appears as aspect=2.35.
        dataRow("no aspect selected reads value-1", true, changed([](auto& s) { s[Aspect].position = -1; }),
                text("aspect=2.35", vbr));
        // With "pcm  " the audio part reads " -oac pcm   -channels", three spaces between pcm and
        // -channels.
        dataRow("PCM leaves three blanks", true, changed([](auto& s) { s[AudioCodec].text = "PCM"; }),
                text("autoaspect", "pcm  "));
        dataRow("lower-case mp3 is a lavc codec", true, changed([](auto& s) {
                    // The lower-case text sends the codec down the lavc path, where position 2
                    // reads value2=vorbis and the AudioBitrate text 192 becomes abitrate.
                    s[AudioCodec] = {2, "mp3"};
                }),
                text("autoaspect", "lavc -lavcopts acodec=vorbis:abitrate=192"));
        dataRow("manual size", true, changed([](auto& s) {
                    // With selectSize false, the width and height texts form the scale instead of
                    // the VideoSize lookup.
                    s.selectSize = false;
                    s.width = "720";
                    s.height = "576";
                }),
                text("autoaspect", vbr, "720:576"));
        // Levelling and fading come after everything else; as recorded and cut add nothing.
        dataRow("as recorded and cut", true, changed([](auto& s) {
                    // Loudness value0 is empty and Joins value0 is cut, and the expected text
                    // shows that neither adds anything.
                    s[Loudness].position = 0;
                    s[Joins].position = 0;
                }),
                text("autoaspect", vbr));
        dataRow("loudness -23", true, changed([](auto& s) { s[Loudness].position = 2; }),
                text("autoaspect", vbr) + " -loudness -23");
        dataRow("loudness, then a fade", true, changed([](auto& s) {
                    s[Loudness].position = 1;
                    s[Joins].position = 1;
                }),
                text("autoaspect", vbr) + " -loudness -16 -joins fade");
        // A copy keeps its pictures, so it cannot fade; its sound is encoded at the join and levelled.
        dataRow("copying, as recorded", true, changed([](auto& s) { s[VideoCodec].position = 2; }),
                " -ovc copy -oac copy");
        // Position 2 reads value2=copy; the whole text shrinks to the two copy options, and only
        // the loudness is appended.
        dataRow("copying levels but does not fade", true, changed([](auto& s) {
                    s[VideoCodec].position = 2;
                    s[Loudness].position = 1;
                    s[Joins].position = 1;
                }),
                " -ovc copy -oac copy -loudness -16");
    }
    void optionText() {
        QFETCH(bool, withProfile);
        QFETCH(OutputSettingsState, state);
        // A path that is never written stands for the rows without a profile.
        const TIniFile profile(withProfile ? m_profile : m_dir.filePath(QStringLiteral("missing.bpf")));
        QTEST(BuildEncoderOptionText(state, profile), "expected");
    }

    void mp2Bitrate_data() {
        testing::columns<QString, QString, QString>({"codec", "bitrate", "inText"});
        // Whatever the text, only values above 128 are replaced: 0x100 is read as hexadecimal 256
        // and cut to 128, while "abc" and an empty text are passed through unchanged.
        dataRow("192 is cut to 128", "MP2", "192", "128");
        dataRow("128 stays", "MP2", "128", "128");
        dataRow("96 stays", "MP2", "96", "96");
        dataRow("hex 0x100 is cut", "MP2", "0x100", "128");
        dataRow("not a number stays", "MP2", "abc", "abc");
        dataRow("empty stays", "MP2", "", "");
        dataRow("only MP2 is limited", "AC3", "192", "192");
        dataRow("mp2 in lower case is not MP2", "mp2", "192", "192");
    }
    void mp2Bitrate() {
        QFETCH(QString, codec);
        QFETCH(QString, bitrate);
        QFETCH(QString, inText);
        // The limit depends on the codec text, not the position: position 1 reads value1=mp2 in
        // every row, yet "mp2" and "AC3" keep 192.
        const OutputSettingsState state = State({{AudioCodec, {1, codec}}, {AudioBitrate, {-1, bitrate}}});
        const QString text = BuildEncoderOptionText(state, TIniFile(m_profile));
        // Matching up to " -channels" makes sure the bitrate ends there, so "1280" could not pass
        // as "128"; a failure prints the whole text.
        QVERIFY2(text.contains(QStringLiteral(":abitrate=") + inText + QStringLiteral(" -channels")), qPrintable(text));
    }
};

TESSALY_TEST_MAIN(TestOptionBuilder)
#include "tst_option_builder.moc"
