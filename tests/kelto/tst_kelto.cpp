// kelto's option parser and command building with tables (no encoding), and one real kelto run
// killed mid-way to show that its ffmpeg child dies with it.
#include "kelto/Ffmpeg.h"
#include "kelto/Options.h"
#include "protocol/EncoderLines.h"
#include "support/TestMain.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

using testing::dataRow;

using namespace kelto;

namespace {

// Tessaly hands the option text over split at blanks, empty pieces dropped.
std::vector<std::string> arguments(const QString& text) {
    std::vector<std::string> result;
    for (const QString& piece : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        result.push_back(piece.toStdString());
    return result;
}

// Every parsed value in one line, so a table row states them all.
QString describe(const Options& o) {
    static const char* const encoders[] = {"none", "mp3lame", "lavc", "pcm"};
    static const char* const modes[] = {"vbr", "cbr", "abr"};
    const auto opt = [](const std::optional<int>& v) {
        return v ? QString::number(*v) : QStringLiteral("-");
    };
    return QStringLiteral("in=%1 out=%2 ovc=%3 vcodec=%4 vbitrate=%5 mbd=%6 aspect=%7 oac=%8 acodec=%9 abitrate=%10 "
                          "lame=%11:q%12:br%13 ofps=%14 scale=%15x%16 channels=%17 srate=%18")
        .arg(o.inputs.size())
        .arg(QString::fromStdString(o.output))
        .arg(o.videoLavc ? "lavc" : "-")
        .arg(QString::fromStdString(o.videoCodec))
        .arg(o.videoBitrate)
        .arg(opt(o.macroblockDecision))
        .arg(QString::fromStdString(o.aspect))
        .arg(encoders[int(o.audio)])
        .arg(QString::fromStdString(o.audioCodec))
        .arg(o.audioBitrate)
        .arg(o.lameOptions ? modes[int(o.lameMode)] : "-")
        .arg(o.lameQuality)
        .arg(o.lameBitrate)
        .arg(QString::fromStdString(o.frameRate))
        .arg(opt(o.width))
        .arg(opt(o.height))
        .arg(opt(o.channels))
        .arg(opt(o.sampleRate));
}

Media clip(int width, int height, double rate, double seconds, bool sound, double sampleAspect = 1) {
    Media media;
    media.start = 0;
    media.duration = seconds;
    Stream video;
    video.type = "video";
    video.start = 0;
    video.duration = seconds;
    video.width = width;
    video.height = height;
    video.sampleAspect = sampleAspect;
    video.frameRate = rate;
    video.frameRateText = QByteArray::number(rate).toStdString();
    media.streams.push_back(video);
    if (sound) {
        Stream audio;
        audio.index = 1;
        audio.type = "audio";
        audio.sampleRate = 48000;
        audio.channels = 2;
        media.streams.push_back(audio);
    }
    return media;
}

const QString kJoin = QStringLiteral("0.avi 1.avi -o %1 -ovc lavc -lavcopts vcodec=%2:vbitrate=1200:mbd=2:autoaspect "
                                     "-oac %3 -channels 2 -vf scale=%4 -srate %5");

} // namespace

class TestKelto : public QObject {
    Q_OBJECT

private slots:
    void parse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // describe() of the options, or "error: " and the message
        const QString base = QStringLiteral("a.avi -o o.avi -ovc lavc -oac mp3lame ");
        dataRow("conversion", "in.avi -o 0.avi -oac mp3lame -ovc lavc -ofps 30 -vf scale=320:240",
                "in=1 out=0.avi ovc=lavc vcodec= vbitrate=800000 mbd=- aspect= oac=mp3lame acodec=mp2 abitrate=224 "
                "lame=-:q4:br128 ofps=30 scale=320x240 channels=- srate=-");
        dataRow("join, lame vbr",
                "0.avi 1.avi -o out.avi -ovc lavc -lavcopts vcodec=mpeg4:vbitrate=1200:mbd=2:autoaspect -oac mp3lame "
                "-lameopts vbr=2:q=6 -channels 2 -vf scale=320:240 -srate 44100",
                "in=2 out=out.avi ovc=lavc vcodec=mpeg4 vbitrate=1200000 mbd=2 aspect= oac=mp3lame acodec=mp2 "
                "abitrate=224 lame=vbr:q6:br128 ofps= scale=320x240 channels=2 srate=44100");
        // The option builder's defaults: empty bitrates and rate, aspect=16:9 split by the list's colon.
        dataRow("defaults of the option builder",
                "0.avi -o o.avi  -ovc lavc -lavcopts vcodec=mpeg4:vbitrate=:mbd=2:aspect=16:9 -oac lavc -lavcopts "
                "acodec=ac3:abitrate= -channels 2 -vf scale=640:480 -srate ",
                "in=1 out=o.avi ovc=lavc vcodec=mpeg4 vbitrate=800000 mbd=2 aspect=16/9 oac=lavc acodec=ac3 "
                "abitrate=224 lame=-:q4:br128 ofps= scale=640x480 channels=2 srate=-");
        dataRow("pcm with its empty pieces",
                "0.avi -o o.mov -ovc lavc -lavcopts vcodec=mjpeg:vbitrate=16001:mbd=2:aspect=4/3 -oac pcm   -channels "
                "1 -vf scale=224 -srate 48000",
                "in=1 out=o.mov ovc=lavc vcodec=mjpeg vbitrate=16001 mbd=2 aspect=4/3 oac=pcm acodec=mp2 abitrate=224 "
                "lame=-:q4:br128 ofps= scale=224x- channels=1 srate=48000");
        dataRow("kbit/s up to 16000, abitrate",
                "0.avi -o o.mp4 -ovc lavc -lavcopts vcodec=libx264:vbitrate=16000:aspect=1.7777 -oac lavc -lavcopts "
                "acodec=aac:abitrate=160",
                "in=1 out=o.mp4 ovc=lavc vcodec=libx264 vbitrate=16000000 mbd=- aspect=1.7777 oac=lavc acodec=aac "
                "abitrate=160 lame=-:q4:br128 ofps= scale=-x- channels=- srate=-");
        dataRow("cbr", base + "-lameopts cbr:br=192",
                "in=1 out=o.avi ovc=lavc vcodec= vbitrate=800000 mbd=- aspect= oac=mp3lame acodec=mp2 abitrate=224 "
                "lame=cbr:q4:br192 ofps= scale=-x- channels=- srate=-");
        dataRow("abr", base + "-lameopts abr:br=128",
                "in=1 out=o.avi ovc=lavc vcodec= vbitrate=800000 mbd=- aspect= oac=mp3lame acodec=mp2 abitrate=224 "
                "lame=abr:q4:br128 ofps= scale=-x- channels=- srate=-");
        dataRow("autoaspect after aspect", base + "-lavcopts aspect=16/9:autoaspect",
                "in=1 out=o.avi ovc=lavc vcodec= vbitrate=800000 mbd=- aspect= oac=mp3lame acodec=mp2 abitrate=224 "
                "lame=-:q4:br128 ofps= scale=-x- channels=- srate=-");

        dataRow("unknown option", base + "-sws 2", "error: unknown option '-sws'");
        dataRow("unknown lavcopts", base + "-lavcopts vcodec=mpeg4:vqscale=2",
                "error: unknown -lavcopts sub-option 'vqscale=2'");
        dataRow("bare number not after aspect", base + "-lavcopts mbd=2:9", "error: unknown -lavcopts sub-option '9'");
        dataRow("unknown lameopts", base + "-lameopts preset=standard",
                "error: unknown -lameopts sub-option 'preset=standard'");
        dataRow("lame quality out of range", base + "-lameopts vbr=2:q=10", "error: bad value '10' for q");
        dataRow("other -ovc", "a.avi -o o.avi -ovc xvid", "error: unknown video encoder 'xvid' for -ovc");
        dataRow("other -oac", "a.avi -o o.avi -oac faac", "error: unknown sound encoder 'faac' for -oac");
        dataRow("other filter", base + "-vf crop=100:100", "error: unknown video filter 'crop=100:100'");
        dataRow("scale without size", base + "-vf scale=:240", "error: bad value '' for scale width");
        dataRow("channels 0", base + "-channels 0", "error: bad value '0' for -channels");
        dataRow("value missing", "a.avi -o", "error: option '-o' needs a value");
        dataRow("no input", "-o o.avi", "error: no input file given");
        dataRow("no output", "a.avi -oac pcm", "error: no output file given (-o)");
    }
    void parse() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const ParseResult result = parseArguments(arguments(text));
        QCOMPARE(result.error.empty() ? describe(result.options)
                                      : QStringLiteral("error: ") + QString::fromStdString(result.error),
                 expected);
    }

    void command_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("secondHasSound");
        QTest::addColumn<QStringList>("expected"); // pieces of the ffmpeg command, or "error: " and the reason
        const auto join = [](const char* out, const char* vcodec, const char* oac, const char* size = "320:240",
                             const char* rate = "44100") {
            return kJoin.arg(out, vcodec, oac, size, rate);
        };
        dataRow("conversion to the intermediate form",
                "in.avi -o 0.avi -oac mp3lame -ovc lavc -ofps 30 -vf scale=320:240", true,
                QStringList{"fps=30:start_time=0,trim=end_frame=90,", "-c:v libx264 -preset ultrafast -crf 16",
                            "-c:a libmp3lame -q:a 1 -ar 44100 -ac 2", "-f mp4 -y file:0.avi"});
        dataRow("mpeg4 and lame vbr into avi", join("o.avi", "mpeg4", "mp3lame -lameopts vbr=2:q=6"), true,
                QStringList{"-i file:0.avi -i file:1.avi", "[0:0]fps=25:start_time=0,trim=end_frame=75,",
                            "[1:1]aresample=44100:async=1:first_pts=0,", "fps=25:start_time=0,trim=end_frame=50,",
                            "[v0][a0][v1][a1]concat=n=2:v=1:a=1", "-c:v mpeg4 -b:v 1200000 -mbd 2",
                            "-c:a libmp3lame -q:a 6", "-f avi"});
        dataRow("silence for a clip without sound", join("o.mkv", "libx264", "lavc -lavcopts acodec=aac:abitrate=128"),
                false,
                QStringList{"anullsrc=r=44100:cl=stereo,atrim=end=2.000000[a1]", "-c:a aac -b:a 128k", "-f matroska"});
        dataRow("sound exactly as long as the picture", join("o.avi", "mpeg4", "mp3lame -lameopts cbr:br=192"), true,
                QStringList{"apad=whole_dur=3.000000,atrim=end=3.000000[a0]", "-b:a 192k"});
        dataRow("lame abr", join("o.avi", "mpeg4", "mp3lame -lameopts abr:br=128"), true,
                QStringList{"-abr 1 -b:a 128k"});
        dataRow("mpeg-2 with pcm into a program stream", join("o.mpg", "mpeg2video", "pcm"), true,
                QStringList{"-c:a pcm_s16be", "-f vob"});
        dataRow("mpeg-1 only at its standard picture rates",
                join("o.mpg", "mpeg1video", "lavc -lavcopts acodec=mp2") + " -ofps 15", true,
                QStringList{"fps=24000/1001:start_time=0", "-f mpeg"});
        dataRow("mp4 starts playing before it is whole",
                join("o.mp4", "libx264", "lavc -lavcopts acodec=aac:abitrate=128"), true,
                QStringList{"-f mp4 -movflags +faststart"});
        dataRow("flv takes mp3 at 44100 Hz at most",
                join("o.flv", "flv", "mp3lame -lameopts vbr=2:q=4", "320:240", "48000"), true,
                QStringList{"-ar 44100"});
        dataRow("opus takes 48000 Hz", join("o.webm", "libvpx-vp9", "lavc -lavcopts acodec=libopus:abitrate=96"), true,
                QStringList{"-ar 48000", "-c:v libvpx-vp9 -b:v 1200000 -deadline good"});
        dataRow("h263p sizes", join("o.avi", "h263p", "mp3lame -lameopts vbr=2:q=4", "854:480"), true,
                QStringList{"pad=852:480:", "format=yuv420p[vout]"});
        dataRow("mjpeg full-range pixels", join("o.mov", "mjpeg", "pcm"), true,
                QStringList{"format=yuvj420p[vout]", "-c:a pcm_s16le"});
        dataRow("stored aspect",
                kJoin.arg("o.avi", "mpeg4", "pcm", "320:240", "44100").replace("autoaspect", "aspect=16:9"), true,
                QStringList{"setdar=16/9,format=yuv420p"});
        dataRow("the real extension of a working name", join("/out/.movie.tessaly-1234.mp4", "mpeg4", "mp3lame"), true,
                QStringList{"-f mp4", "file:/out/.movie.tessaly-1234.mp4"});
        dataRow("extension kelto cannot write", join("o.ogv", "mpeg4", "mp3lame"), true,
                QStringList{"error: cannot write a file named 'o.ogv': the name must end in .avi, .mpg, .mpeg, .mp4, "
                            ".mov, .mkv, .webm, .wmv, .asf or .flv"});
        dataRow("no extension", join("movie", "mpeg4", "mp3lame"), true,
                QStringList{"error: cannot write a file named 'movie': the name must end in .avi, .mpg, .mpeg, .mp4, "
                            ".mov, .mkv, .webm, .wmv, .asf or .flv"});
        dataRow("webm holds no mpeg4", join("o.webm", "mpeg4", "lavc -lavcopts acodec=libopus"), true,
                QStringList{"error: a .webm file cannot hold mpeg4 video"});
        dataRow("mp4 holds no pcm", join("o.mp4", "libx264", "pcm"), true,
                QStringList{"error: a .mp4 file cannot hold pcm_s16le sound"});
        dataRow("unknown codec", join("o.avi", "divx", "mp3lame"), true,
                QStringList{"error: unknown video codec 'divx'"});
    }
    void command() {
        QFETCH(QString, text);
        QFETCH(bool, secondHasSound);
        QFETCH(QStringList, expected);
        const ParseResult parsed = parseArguments(arguments(text));
        QVERIFY2(parsed.error.empty(), parsed.error.c_str());
        const std::vector<Media> inputs{clip(640, 480, 25, 3.0, true), clip(320, 180, 24, 2.0, secondHasSound)};
        std::string error = checkRequest(parsed.options);
        Plan plan;
        if (error.empty()) {
            plan = buildPlan(parsed.options, {inputs.begin(), inputs.begin() + long(parsed.options.inputs.size())});
            error = plan.error;
        }
        if (!error.empty()) {
            QCOMPARE(QStringList{QStringLiteral("error: ") + QString::fromStdString(error)}, expected);
            return;
        }
        QStringList pieces;
        for (const std::string& argument : plan.arguments)
            pieces << QString::fromStdString(argument);
        const QString command = pieces.join(QLatin1Char(' '));
        for (const QString& piece : expected)
            QVERIFY2(command.contains(piece), qPrintable(piece + QStringLiteral(" not in: ") + command));
    }

    // A shown picture shape from rotation and sample shape; a length from Matroska's tag.
    void probe_data() {
        QTest::addColumn<QString>("flat");
        QTest::addColumn<double>("videoEnd");
        QTest::addColumn<double>("aspect");
        dataRow("late video start",
                "format.start_time=\"0.500000\"\nformat.duration=\"4.000000\"\nstreams.stream.0.codec_type="
                "\"video\"\nstreams.stream.0.width=720\nstreams.stream.0.height=576\nstreams.stream.0.sample_aspect_"
                "ratio=\"16:15\"\nstreams.stream.0.start_time=\"0.700000\"\nstreams.stream.0.duration=\"3.000000\"\n",
                3.2, 4.0 / 3.0);
        dataRow("turned phone clip, length in a tag",
                "format.duration=\"9.000000\"\nstreams.stream.0.codec_type=\"video\"\nstreams.stream.0.width="
                "1920\nstreams.stream.0.height=1080\nstreams.stream.0.duration=\"N/"
                "A\"\nstreams.stream.0.tags.DURATION=\"00:00:05.500000000\"\nstreams.stream.0.side_data_list.side_data."
                "0.rotation=-90\n",
                5.5, 1080.0 / 1920.0);
        dataRow("cover picture before the film",
                "format.duration=\"9.000000\"\nstreams.stream.0.codec_type=\"video\"\nstreams.stream.0.width="
                "600\nstreams.stream.0.height=600\nstreams.stream.0.disposition.attached_pic=1\nstreams.stream.1.codec_"
                "type=\"video\"\nstreams.stream.1.width=640\nstreams.stream.1.height=360\nstreams.stream.1.duration="
                "\"8.000000\"\n",
                8.0, 16.0 / 9.0);
    }
    void probe() {
        QFETCH(QString, flat);
        QFETCH(double, videoEnd);
        QFETCH(double, aspect);
        const Media media = parseProbe(flat.toStdString());
        QCOMPARE(media.videoEnd(), videoEnd);
        QCOMPARE(media.displayAspect(), aspect);
    }

    void verdict_data() {
        QTest::addColumn<int>("frames");
        QTest::addColumn<bool>("video");
        QTest::addColumn<bool>("sound");
        QTest::addColumn<int>("loose"); // expected frames from a length the picture does not state itself
        QTest::addColumn<QString>("expected");
        QTest::newRow("whole") << 150 << true << true << 0 << "";
        QTest::newRow("rounding") << 148 << true << true << 0 << "";
        QTest::newRow("frames missing") << 140 << true << true << 0 << "only 140 of 150 pictures were written";
        QTest::newRow("sound longer than a picture of no length") << 140 << true << true << 150 << "";
        QTest::newRow("no picture") << 150 << false << true << 0 << "the output holds no picture";
        QTest::newRow("no sound") << 150 << true << false << 0 << "the output holds no sound";
    }
    void verdict() {
        QFETCH(int, frames);
        QFETCH(bool, video);
        QFETCH(bool, sound);
        QFETCH(int, loose);
        QFETCH(QString, expected);
        Plan plan;
        plan.expectedFrames = 150;
        plan.looseFrames = loose;
        Progress progress;
        progress.frame = frames;
        Media output = clip(320, 240, 30, 5, sound);
        if (!video)
            output.streams.erase(output.streams.begin());
        QCOMPARE(QString::fromStdString(kelto::verdict(plan, progress, output, true)), expected);
    }

    // The lines kelto writes are the lines the job reads: each written line reads back as written, and
    // a damaged one reads as nothing.
    void outputLines() {
        using namespace encoder_lines;
        QCOMPARE(positionLine(12.34), std::string("Pos: 12.3s\n"));
        QCOMPARE(positionLine(-0.01), std::string("Pos: 0.0s\n"));
        for (const Summary& summary : {Summary{90, 30, 3.0}, Summary{25, 25, std::nullopt}})
            QVERIFY(parseSummary(summaryLine(summary)) == summary);
        QCOMPARE(summaryLine({25, 25, std::nullopt}),
                 std::string("Summary: video_frames=25 fps=25.000 video_seconds=1.000 audio_seconds=none\n"));
        for (const char* damaged :
             {"Summary: video_frames=90 fps=30.000 audio_seconds=3.000",
              "Summary: video_frames=-1 fps=30.000 video_seconds=1.000 audio_seconds=none",
              "Summary: video_frames=90 fps=30,000 video_seconds=3.000 audio_seconds=3.000", "Pos: 60.0s"})
            QVERIFY2(!parseSummary(damaged), damaged);
        Progress progress;
        QVERIFY(!readProgressLine("frame=42", progress));
        QVERIFY(!readProgressLine("out_time_us=1500000", progress));
        QVERIFY(readProgressLine("progress=end", progress));
        QCOMPARE(progress.frame, 42L);
        QCOMPARE(progress.seconds, 1.5);
        QVERIFY(progress.ended);
    }

    // What the real program says when it is asked for something it cannot do: nothing is started.
    void refusal_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("lastLine");
        dataRow("unknown option", "a.avi -o o.avi -zoom", "Error: unknown option '-zoom'");
        dataRow("unknown extension", "a.avi -o o.xyz -ovc lavc",
                "Error: cannot write a file named 'o.xyz': the name must end in .avi, .mpg, .mpeg, .mp4, .mov, .mkv, "
                ".webm, .wmv, .asf or .flv");
    }
    void refusal() {
        QFETCH(QString, text);
        QFETCH(QString, lastLine);
        QProcess kelto;
        kelto.start(QStringLiteral(TESSALY_ENCODER), text.split(QLatin1Char(' ')));
        QVERIFY(kelto.waitForFinished(10000));
        QCOMPARE(kelto.exitCode(), 2);
        QCOMPARE(QString::fromUtf8(kelto.readAllStandardOutput()).trimmed().split(QLatin1Char('\n')).last(), lastLine);
    }

    // Stop kills kelto outright; its ffmpeg child must not go on writing.
    void killedMidRun() {
        QTemporaryDir dir;
        const QString input = dir.filePath(QStringLiteral("long.avi"));
        QCOMPARE(QProcess::execute(QStringLiteral("ffmpeg"),
                                   {"-v", "error", "-f", "lavfi", "-i", "testsrc2=s=320x240:r=30:d=20", "-c:v", "mpeg4",
                                    "-q:v", "5", "-an", "-y", input}),
                 0);
        const QString output = dir.filePath(QStringLiteral("killed-%1.webm").arg(QCoreApplication::applicationPid()));
        QProcess kelto;
        kelto.start(QStringLiteral(TESSALY_ENCODER),
                    {input, "-o", output, "-ovc", "lavc", "-lavcopts", "vcodec=libvpx-vp9:vbitrate=4000", "-oac",
                     "lavc", "-lavcopts", "acodec=libopus", "-vf", "scale=1280:720"});
        QVERIFY(kelto.waitForStarted());
        const auto writers = [&output, &kelto] {
            int count = 0;
            for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
                QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
                if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(output.toUtf8()) &&
                    pid.toLongLong() != kelto.processId())
                    ++count;
            }
            return count;
        };
        // Killed only once ffmpeg is at work, so the check below has something to find.
        QByteArray said;
        QTRY_VERIFY_WITH_TIMEOUT((said += kelto.readAllStandardOutput()).contains("Pos:") && writers() > 0, 20000);
        kill(pid_t(kelto.processId()), SIGKILL);
        QVERIFY(kelto.waitForFinished(5000));
        QTRY_COMPARE_WITH_TIMEOUT(writers(), 0, 5000);
    }
};

TESSALY_TEST_MAIN(TestKelto)
#include "tst_kelto.moc"
