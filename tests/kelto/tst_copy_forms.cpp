// What a copying run needs equal between clips, and the copying options kelto refuses; plain functions,
// no encoding (tst_copy_join runs the real thing).
#include "kelto/FormDifference.h"
#include "kelto/Options.h"
#include "kelto/Probe.h"
#include "support/TestMain.h"

#include <functional>

using testing::dataRow;
using namespace kelto;

namespace {
// A phone's clip as ffprobe describes it: H.264 High 3.1, 1280x720 at 30 fps, AAC LC 48000 Hz stereo.
Media phoneClip() {
    return parseProbe(R"(streams.stream.0.codec_type="video"
streams.stream.0.codec_name="h264"
streams.stream.0.profile="High"
streams.stream.0.level=31
streams.stream.0.width=1280
streams.stream.0.height=720
streams.stream.0.r_frame_rate="30/1"
streams.stream.0.avg_frame_rate="30/1"
streams.stream.0.time_base="1/15360"
streams.stream.0.pix_fmt="yuv420p"
streams.stream.1.codec_type="audio"
streams.stream.1.codec_name="aac"
streams.stream.1.profile="LC"
streams.stream.1.sample_rate="48000"
streams.stream.1.channels=2)");
}

using Change = std::function<void(Media&)>;
} // namespace

Q_DECLARE_METATYPE(Change)

class TestCopyForms : public QObject {
    Q_OBJECT

private slots:
    // Each thing that must be equal, changed alone, is named; what a copied join does not need is not.
    void formDifference_data() {
        QTest::addColumn<Change>("change");
        QTest::addColumn<QString>("difference");
        QTest::addColumn<QString>("codec"); // of both clips' pictures
        const auto video = [](auto set) {
            return Change([set](Media& m) { set(m.streams[0]); });
        };
        const auto audio = [](auto set) {
            return Change([set](Media& m) { set(m.streams[1]); });
        };
        dataRow("same form", Change([](Media&) {}), QString(), "h264");
        dataRow("another bitrate", audio([](Stream& s) { s.bitRate = 96000; }), QString(), "h264");
        // A copy of a clip whose start QuickTime edits has another average rate, not another rate.
        dataRow("average rate", video([](Stream& s) { s.frameRate = 30.75; }), QString(), "h264");
        dataRow("codec", video([](Stream& s) { s.codec = "mpeg4"; }), "video codec mpeg4, not h264", "h264");
        dataRow("profile", video([](Stream& s) { s.profile = "Main"; }), "video profile Main, not High", "h264");
        dataRow("level", video([](Stream& s) { s.level = 40; }), "video level 40, not 31", "h264");
        dataRow("size", video([](Stream& s) { s.width = 640; }), "frame size 640x720, not 1280x720", "h264");
        dataRow("sample aspect", video([](Stream& s) { s.sampleAspect = 4.0 / 3; }), "sample aspect 1.333, not 1.000",
                "h264");
        dataRow("rotation", video([](Stream& s) { s.rotation = -90; }), "rotation -90, not 0", "h264");
        // Every picture keeps its own time: a phone's moving rate and another time base are of one form.
        dataRow("rate", video([](Stream& s) { s.baseRate = 120, s.baseRateText = "120/1"; }), QString(), "h264");
        dataRow("time base", video([](Stream& s) { s.timeBase = "1/90000"; }), QString(), "h264");
        dataRow("parameter sets", video([](Stream& s) { s.setup = "MD5:2"; }), QString(), "h264");
        dataRow("HEVC parameter sets", video([](Stream& s) { s.setup = "MD5:2"; }),
                "other parameter sets (other encoder settings)", "hevc");
        dataRow("no sound", Change([](Media& m) { m.streams.pop_back(); }), "no sound", "h264");
        dataRow("sound codec", audio([](Stream& s) { s.codec = "mp3"; }), "sound codec mp3, not aac", "h264");
        dataRow("sample rate", audio([](Stream& s) { s.sampleRate = 44100; }), "sample rate 44100, not 48000", "h264");
        dataRow("channels", audio([](Stream& s) { s.channels = 1; }), "channels 1, not 2", "h264");
    }
    void formDifference() {
        QFETCH(Change, change);
        QFETCH(QString, difference);
        QFETCH(QString, codec);
        Media reference = phoneClip();
        reference.streams[0].codec = codec.toStdString();
        reference.streams[0].setup = "MD5:1";
        Media other = reference;
        change(other);
        QCOMPARE(QString::fromStdString(kelto::formDifference(reference, other)), difference);
    }

    // Copying options that do not go together are refused, naming why.
    void refusedCopies_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("error");
        dataRow("video copied, sound encoded", QStringList{"a", "b", "-o", "j.mp4", "-ovc", "copy", "-oac", "pcm"},
                "-ovc copy and -oac copy go together");
        dataRow("reference without a copy", QStringList{"a", "-o", "k.avi", "-ovc", "lavc", "-ref", "a"},
                "-ref goes with -ovc copy and one input");
        dataRow("a chapter short", QStringList{"a", "b", "-o", "j.mkv", "-chapter", "a"},
                "-chapter is given 1 times for 2 inputs");
    }
    void refusedCopies() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, error);
        std::vector<std::string> list;
        for (const QString& argument : arguments)
            list.push_back(argument.toStdString());
        QCOMPARE(QString::fromStdString(parseArguments(list).error), error);
    }
};

TESSALY_TEST_MAIN(TestCopyForms)
#include "tst_copy_forms.moc"
