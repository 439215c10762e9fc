// kelto's option parser, probe reading and verdict with tables (no encoding); the real kelto refusing
// requests, ending with whatever ends it without leaving ffmpeg or its output behind, and joining
// one-second clips to the frame.
#include "kelto/Options.h"
#include "kelto/Outcome.h"
#include "kelto/Plan.h"
#include "kelto/Probe.h"
#include "kelto/Request.h"
#include "protocol/EncoderLines.h"
#include "support/TestMain.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <sys/stat.h>

using testing::dataRow;

using namespace kelto;

namespace {

// Tessaly hands the option text over split at blanks, empty pieces dropped.
std::vector<std::string> arguments(const QString& text) {
    // Splitting at single spaces with empty pieces skipped means runs of blanks, such as the
    // double blank and the trailing blank in the defaults row, add no arguments, while a line
    // break stays inside its piece.
    std::vector<std::string> result;
    for (const QString& piece : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        result.push_back(piece.toStdString());
    return result;
}

// Every parsed value in one line, so a table row states them all.
QString describe(const Options& o) {
    static const char* const encoders[] = {"none", "mp3lame", "lavc", "pcm", "copy"};
    static const char* const modes[] = {"vbr", "cbr", "abr"};
    // An absent optional prints as "-", so "scale=-x-" means neither size was given and a number
    // always means one was.
    const auto opt = [](const std::optional<int>& v) {
        return v ? QString::number(*v) : QStringLiteral("-");
    };
    // QString::arg replaces the lowest-numbered placeholder left, reading %10 to %18 as two-digit
    // markers, so the .arg calls must stay in placeholder order. The video encoder reads "lavc"
    // whenever videoLavc is set, whatever videoCopy holds.
    return QStringLiteral("in=%1 out=%2 ovc=%3 vcodec=%4 vbitrate=%5 mbd=%6 aspect=%7 oac=%8 acodec=%9 abitrate=%10 "
                          "lame=%11:q%12:br%13 ofps=%14 scale=%15x%16 channels=%17 srate=%18")
        .arg(o.inputs.size())
        .arg(QString::fromStdString(o.output))
        .arg(o.videoLavc   ? "lavc"
             : o.videoCopy ? "copy"
                           : "-")
        .arg(QString::fromStdString(o.videoCodec))
        .arg(o.videoBitrate)
        .arg(opt(o.macroblockDecision))
        .arg(QString::fromStdString(o.aspect))
        .arg(encoders[int(o.audio)])
        .arg(QString::fromStdString(o.audioCodec))
        .arg(o.audioBitrate)
        .arg(modes[int(o.lameMode)])
        .arg(o.lameQuality)
        .arg(o.lameBitrate)
        .arg(QString::fromStdString(o.frameRate))
        .arg(opt(o.width))
        .arg(opt(o.height))
        .arg(opt(o.channels))
        .arg(opt(o.sampleRate));
}

// A probed intermediate: H.264 at `rate` and, with `sound`, 16-bit stereo at 48000 Hz.
Media clip(int width, int height, double rate, double seconds, bool sound) {
    // Both streams run from 0 to `seconds`; the audio stream is given index 1 while the video
    // stream keeps whatever index Stream starts with, and frameRateText holds the rate as
    // QByteArray::number prints it, "30" for 30.
    Media media;
    media.start = 0;
    Stream video;
    video.type = "video";
    video.codec = "h264";
    video.end = video.duration = seconds;
    video.width = width;
    video.height = height;
    video.frameRate = rate;
    video.frameRateText = QByteArray::number(rate).toStdString();
    media.streams.push_back(video);
    if (sound) {
        Stream audio;
        audio.index = 1;
        audio.type = "audio";
        audio.codec = "pcm_s16le";
        audio.end = audio.duration = seconds;
        audio.sampleRate = 48000;
        audio.channels = 2;
        media.streams.push_back(audio);
    }
    return media;
}

// Runs the real kelto; its exit status, and its last line.
std::pair<int, QString> runKelto(const QStringList& arguments) {
    // The encoder path is fixed at build time by TESSALY_ENCODER. After 60 seconds without
    // finishing it reports -1 and "still running", and QProcess's destructor then kills the child;
    // otherwise only standard output is read, and its last trimmed line is where kelto states its
    // error (status 2 for the refusals below, 1 for failures).
    QProcess kelto;
    kelto.start(QStringLiteral(TESSALY_ENCODER), arguments);
    if (!kelto.waitForFinished(60000))
        return {-1, QStringLiteral("still running")};
    return {kelto.exitCode(), QString::fromUtf8(kelto.readAllStandardOutput()).trimmed().split('\n').last()};
}

// The processes whose command line names `path`, of `program` when one is named.
QList<qint64> processesNaming(const QString& path, const QByteArray& program = {}) {
    // /proc/<pid>/cmdline holds the arguments separated by NUL bytes, so startsWith(program +
    // '\0') matches only a first argument exactly equal to `program`, as with ffmpeg started by
    // bare name, while the path may appear anywhere. A process gone before its file opens reads as
    // empty and is skipped.
    QList<qint64> pids;
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
        const QByteArray cmdline = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        if (cmdline.contains(path.toUtf8()) && (program.isEmpty() || cmdline.startsWith(program + '\0')))
            pids << pid.toLongLong();
    }
    return pids;
}

} // namespace

// Every slot shares m_dir, so files made in it (long.avi, second.wmv, 0.avi) are built once by the
// first slot or row needing them and reused by later ones.
class TestKelto : public QObject {
    Q_OBJECT

private slots:
    void parse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // describe() of the options, or "error: " and the message
        // A base request the rows below extend by one option; its describe() shows the defaults:
        // 800000 bits/s of video, mp2 as sound codec at 224, lame vbr at quality 4 and bitrate
        // 128.
        const QString base = QStringLiteral("a.avi -o o.avi -ovc lavc -oac mp3lame ");
        dataRow("conversion", "in.avi -o 0.avi -oac mp3lame -ovc lavc -ofps 30 -vf scale=320:240",
                "in=1 out=0.avi ovc=lavc vcodec= vbitrate=800000 mbd=- aspect= oac=mp3lame acodec=mp2 abitrate=224 "
                "lame=vbr:q4:br128 ofps=30 scale=320x240 channels=- srate=-");
        // vbitrate=1200 comes back as 1200000: values up to 16000 are taken as kbit/s and
        // multiplied by 1000, while 16001 in the pcm row stays 16001.
        dataRow("join, lame vbr",
                "0.avi 1.avi -o out.avi -ovc lavc -lavcopts vcodec=mpeg4:vbitrate=1200:mbd=2:autoaspect -oac mp3lame "
                "-lameopts vbr=2:q=6 -channels 2 -vf scale=320:240 -srate 44100",
                "in=2 out=out.avi ovc=lavc vcodec=mpeg4 vbitrate=1200000 mbd=2 aspect= oac=mp3lame acodec=mp2 "
                "abitrate=224 lame=vbr:q6:br128 ofps= scale=320x240 channels=2 srate=44100");
        dataRow("copying conversion", "in.mp4 -o 0.avi -ovc copy -oac copy -ref first.mp4",
                "in=1 out=0.avi ovc=copy vcodec= vbitrate=800000 mbd=- aspect= oac=copy acodec=mp2 abitrate=224 "
                "lame=vbr:q4:br128 ofps= scale=-x- channels=- srate=-");
        // The option builder's defaults: empty bitrates and rate, aspect=16:9 split by the list's colon.
        dataRow("defaults of the option builder",
                "0.avi -o o.avi  -ovc lavc -lavcopts vcodec=mpeg4:vbitrate=:mbd=2:aspect=16:9 -oac lavc -lavcopts "
                "acodec=ac3:abitrate= -channels 2 -vf scale=640:480 -srate ",
                "in=1 out=o.avi ovc=lavc vcodec=mpeg4 vbitrate=800000 mbd=2 aspect=16/9 oac=lavc acodec=ac3 "
                "abitrate=224 lame=vbr:q4:br128 ofps= scale=640x480 channels=2 srate=-");
        dataRow("pcm with its empty pieces",
                "0.avi -o o.mov -ovc lavc -lavcopts vcodec=mjpeg:vbitrate=16001:mbd=2:aspect=4/3 -oac pcm   -channels "
                "1 -vf scale=224 -srate 48000",
                "in=1 out=o.mov ovc=lavc vcodec=mjpeg vbitrate=16001 mbd=2 aspect=4/3 oac=pcm acodec=mp2 abitrate=224 "
                "lame=vbr:q4:br128 ofps= scale=224x- channels=1 srate=48000");
        dataRow("kbit/s up to 16000, abitrate",
                "0.avi -o o.mp4 -ovc lavc -lavcopts vcodec=libx264:vbitrate=16000:aspect=1.7777 -oac lavc -lavcopts "
                "acodec=aac:abitrate=160",
                "in=1 out=o.mp4 ovc=lavc vcodec=libx264 vbitrate=16000000 mbd=- aspect=1.7777 oac=lavc acodec=aac "
                "abitrate=160 lame=vbr:q4:br128 ofps= scale=-x- channels=- srate=-");
        dataRow("cbr", base + "-lameopts cbr:br=192",
                "in=1 out=o.avi ovc=lavc vcodec= vbitrate=800000 mbd=- aspect= oac=mp3lame acodec=mp2 abitrate=224 "
                "lame=cbr:q4:br192 ofps= scale=-x- channels=- srate=-");
        dataRow("abr", base + "-lameopts abr:br=128",
                "in=1 out=o.avi ovc=lavc vcodec= vbitrate=800000 mbd=- aspect= oac=mp3lame acodec=mp2 abitrate=224 "
                "lame=abr:q4:br128 ofps= scale=-x- channels=- srate=-");
        dataRow("autoaspect after aspect", base + "-lavcopts aspect=16/9:autoaspect",
                "in=1 out=o.avi ovc=lavc vcodec= vbitrate=800000 mbd=- aspect= oac=mp3lame acodec=mp2 abitrate=224 "
                "lame=vbr:q4:br128 ofps= scale=-x- channels=- srate=-");

        dataRow("unknown option", base + "-sws 2", "error: unknown option '-sws'");
        dataRow("unknown lavcopts", base + "-lavcopts vcodec=mpeg4:vqscale=2",
                "error: unknown -lavcopts sub-option 'vqscale=2'");
        // A bare number is taken only as the second half of an aspect such as 16:9; after mbd=2 it
        // is an unknown sub-option.
        dataRow("bare number not after aspect", base + "-lavcopts mbd=2:9", "error: unknown -lavcopts sub-option '9'");
        dataRow("unknown lameopts", base + "-lameopts preset=standard",
                "error: unknown -lameopts sub-option 'preset=standard'");
        dataRow("lame quality out of range", base + "-lameopts vbr=2:q=10", "error: bad value '10' for q");
        dataRow("other -ovc", "a.avi -o o.avi -ovc xvid", "error: unknown video encoder 'xvid' for -ovc");
        dataRow("other -oac", "a.avi -o o.avi -oac faac", "error: unknown sound encoder 'faac' for -oac");
        dataRow("other filter", base + "-vf crop=100:100", "error: unknown video filter 'crop=100:100'");
        dataRow("scale without size", base + "-vf scale=:240", "error: bad value '' for scale width");
        dataRow("channels 0", base + "-channels 0", "error: bad value '0' for -channels");
        // -o as the last argument is refused for want of a value, whereas the defaults row, ending
        // in a bare -srate, parses without error.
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

    // What kelto cannot do, said before anything starts: from the options alone, or from what the inputs
    // hold (a.avi and b.avi 320x240, wide.avi 640x360, sound.avi no picture).
    void refusals_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        // Each row using this template has a.avi as its last input; the rows that put another name
        // in front make a two-input join.
        const QString join = QStringLiteral("a.avi -o %1 -ovc lavc -lavcopts vcodec=%2 -oac %3");
        dataRow("extension kelto cannot write", join.arg("o.ogv", "mpeg4", "mp3lame"),
                "cannot write a file named 'o.ogv': the name must end in .avi, .mpg, .mpeg, .mp4, .mov, .mkv, .webm, "
                ".wmv, .asf or .flv");
        // Only the final suffix decides: the leading dot and the dotted middle of this working
        // name do not make it unwritable.
        dataRow("the real extension of a working name", join.arg("/out/.movie.tessaly-1234.mp4", "mpeg4", "mp3lame"),
                "");
        dataRow("webm holds no mpeg4", join.arg("o.webm", "mpeg4", "lavc -lavcopts acodec=libopus"),
                "a .webm file cannot hold mpeg4 video");
        dataRow("mp4 holds no pcm", join.arg("o.mp4", "libx264", "pcm"), "a .mp4 file cannot hold pcm_s16le sound");
        dataRow("program stream pcm is big-endian", join.arg("o.mpg", "mpeg2video", "pcm"), "");
        dataRow("unknown codec", join.arg("o.avi", "divx", "mp3lame"), "unknown video codec 'divx'");
        dataRow("a conversion of two inputs", "a.avi b.avi -o 0.avi -oac mp3lame -ovc lavc -ofps 30",
                "a conversion takes one input, not 2");
        // The refusal lists each input's form as the Media built below hold it: h264 at 30 fps
        // with 48000 Hz stereo pcm_s16le, differing only in size.
        dataRow("a join of two forms", "wide.avi " + join.arg("o.avi", "mpeg4", "mp3lame"),
                "cannot join a.avi (h264 320x240 at 30 fps, pcm_s16le 48000 Hz 2 channels) after wide.avi (h264 "
                "640x360 at 30 fps, pcm_s16le 48000 Hz 2 channels): a join reads intermediates of one form");
        dataRow("a line break in a name the list must hold", "b\nc.avi " + join.arg("o.avi", "mpeg4", "mp3lame"),
                "cannot join b\nc.avi: its name holds a line break");
        dataRow("no picture", "sound.avi " + join.arg("o.avi", "mpeg4", "mp3lame"), "input sound.avi holds no picture");
    }
    void refusals() {
        QFETCH(QString, text);
        QFETCH(QString, error);
        const ParseResult parsed = parseArguments(arguments(text));
        QVERIFY2(parsed.error.empty(), parsed.error.c_str());
        // The request is judged from the options first; only when checkRequest finds nothing are
        // the inputs described and buildPlan asked, so an option error is reported even for inputs
        // that would also be refused.
        std::string said = checkRequest(parsed.options);
        std::vector<Media> inputs;
        for (const std::string& input : parsed.options.inputs) {
            // Every input is two seconds of 30 fps picture with sound, 640x360 when named wide.avi
            // and 320x240 otherwise; sound.avi then loses its first stream, the picture.
            inputs.push_back(clip(input == "wide.avi" ? 640 : 320, input == "wide.avi" ? 360 : 240, 30, 2, true));
            if (input == "sound.avi")
                inputs.back().streams.erase(inputs.back().streams.begin());
        }
        if (said.empty())
            said = buildPlan(parsed.options, inputs).error;
        QCOMPARE(QString::fromStdString(said), error);
    }

    // Where a picture and its sound start to play and end, from the packets, counted from the file's
    // start ("begin-end"); the shape shown from rotation and sample shape.
    void probe_data() {
        QTest::addColumn<QString>("flat");
        QTest::addColumn<QString>("packets");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QString>("sound");
        QTest::addColumn<double>("aspect");
        // The common header: the file starts at 0.5 s, the picture is 720x576 with samples of
        // shape 16:15, so it shows at 720 × 16 / (576 × 15) = 4/3, and the container gives it 9
        // seconds.
        const QString twoStreams = QStringLiteral(
            "format.start_time=\"0.500000\"\nstreams.stream.0.codec_type=\"video\"\nstreams.stream.0.width=720\n"
            "streams.stream.0.height=576\nstreams.stream.0.sample_aspect_ratio=\"16:15\"\nstreams.stream.0.r_frame_"
            "rate=\"25/1\"\nstreams.stream.0.duration=\"9.000000\"\nstreams.stream.1.codec_type=\"audio\"\n");
        // Builds one line of ffprobe's compact packet output; size defaults to 100, so only the
        // empty-packet row passes 0.
        const auto packet = [](int stream, const char* pts, const char* dts, const char* length, int size = 100) {
            return QStringLiteral("packet|stream_index=%1|pts_time=%2|dts_time=%3|duration_time=%4|size=%5\n")
                .arg(stream)
                .arg(QLatin1String(pts), QLatin1String(dts), QLatin1String(length))
                .arg(size);
        };
        // ASF states its whole length for each stream; WMA's first frame plays, as players play it.
        dataRow("late picture, lengths misstated, WMA", twoStreams + "streams.stream.1.codec_name=\"wmav2\"\n",
                packet(1, "0.500000", "0.500000", "0.046000") + packet(1, "0.546000", "0.546000", "0.046000") +
                    packet(0, "0.589000", "0.589000", "0.040000") + packet(0, "3.549000", "3.549000", "0.040000") +
                    packet(1, "3.454000", "3.454000", "0.046000"),
                "0.089-3.089", "0.000-3.000", 4.0 / 3.0);
        // AVI holds the place of a picture with an empty packet; MPEG program streams give a presentation
        // time only to the first picture of a run, and AVI no packet lengths.
        dataRow("empty picture, presentation times and lengths missing", twoStreams,
                packet(0, "0.500000", "0.500000", "N/A", 0) + packet(0, "0.580000", "0.540000", "N/A") +
                    packet(0, "N/A", "2.500000", "N/A") + packet(0, "N/A", "2.460000", "N/A") +
                    packet(1, "1.000000", "1.000000", "0.026000"),
                "0.080-2.080", "0.500-0.526", 4.0 / 3.0);
        // Without packets the picture's end falls back to the container's 9 seconds while no
        // beginning is known.
        dataRow("an intermediate: the container's lengths", twoStreams, "", "nan-9.000", "nan-nan", 4.0 / 3.0);
        dataRow("sound declared, never written", twoStreams, packet(0, "0.500000", "0.500000", "0.040000"),
                "0.000-0.040", "nan-nan", 4.0 / 3.0);
        // With no format start the times count from 0; the -90 rotation turns the 1920x1080
        // picture on its side, so it shows at 1080/1920.
        dataRow("turned phone clip",
                "streams.stream.0.codec_type=\"video\"\nstreams.stream.0.width=1920\nstreams.stream.0.height=1080\n"
                "streams.stream.0.side_data_list.side_data.0.rotation=-90\n",
                packet(0, "5.460000", "5.460000", "0.040000"), "5.460-5.500", "nan-nan", 1080.0 / 1920.0);
        // The attached picture in stream 0 is passed over: both span and shape come from stream 1,
        // 640/360 = 16/9.
        dataRow("cover picture before the film",
                "streams.stream.0.codec_type=\"video\"\nstreams.stream.0.width=600\nstreams.stream.0.height=600\n"
                "streams.stream.0.disposition.attached_pic=1\nstreams.stream.1.codec_type=\"video\"\nstreams.stream.1."
                "width=640\nstreams.stream.1.height=360\n",
                packet(0, "0.000000", "0.000000", "N/A") + packet(1, "7.960000", "7.960000", "0.040000"), "7.960-8.000",
                "nan-nan", 16.0 / 9.0);
    }
    void probe() {
        QFETCH(QString, flat);
        QFETCH(QString, packets);
        QFETCH(QString, picture);
        QFETCH(QString, sound);
        QFETCH(double, aspect);
        Media media = parseProbe(flat.toStdString());
        // Each line goes to readPacket, including the empty piece after the last newline and the
        // single empty line of a row without packets.
        for (const QString& line : packets.split(QLatin1Char('\n')))
            readPacket(line.toStdString(), media);
        const auto span = [&](const char* type) {
            // Spans print with three decimals and "nan" where no time is known; in the WMA row the
            // picture runs from 0.589 to 3.549 + 0.040, both less the 0.5 start, giving
            // 0.089-3.089, and the sound from 0.5 to 3.454 + 0.046, giving 0.000-3.000.
            return QStringLiteral("%1-%2").arg(media.begin(type), 0, 'f', 3).arg(media.end(type), 0, 'f', 3);
        };
        QCOMPARE(span("video"), picture);
        QCOMPARE(span("audio"), sound);
        QCOMPARE(media.displayAspect(), aspect);
    }

    void verdict_data() {
        QTest::addColumn<int>("frames");
        QTest::addColumn<bool>("video");
        QTest::addColumn<bool>("sound");
        QTest::addColumn<QString>("expected");
        dataRow("whole", 150, true, true, "");
        dataRow("rounding", 148, true, true, "");
        dataRow("frames missing", 140, true, true, "only 140 of 150 pictures were written");
        dataRow("no picture", 150, false, true, "the output holds no picture");
        dataRow("no sound", 150, true, false, "the output holds no sound");
    }
    void verdict() {
        QFETCH(int, frames);
        QFETCH(bool, video);
        QFETCH(bool, sound);
        QFETCH(QString, expected);
        Plan plan;
        // Five seconds at 30 fps from clip() against the 150 the plan expects: 148 is let through
        // as rounding, 140 is not.
        plan.expectedFrames = 150;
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
        // Positions are written with one decimal; -0.01 comes out as 0.0, not -0.0.
        QCOMPARE(positionLine(12.34), std::string("Pos: 12.3s\n"));
        QCOMPARE(positionLine(-0.01), std::string("Pos: 0.0s\n"));
        for (const Summary& summary : {Summary{90, 30, 3.0, -23.5}, Summary{25, 25, std::nullopt, std::nullopt}})
            QVERIFY(parseSummary(summaryLine(summary)) == summary);
        // With 25 frames at 25 fps the line reads video_seconds=1.000, and the empty sound length
        // prints as none.
        QCOMPARE(summaryLine({25, 25, std::nullopt, std::nullopt}),
                 std::string("Summary: video_frames=25 fps=25.000 video_seconds=1.000 audio_seconds=none\n"));
        // A shell takes the command as kelto ran it, whatever its names hold; it stays one line.
        QCOMPARE(commandLine("ffmpeg", {"-i", "file:it's a\nclip.avi", "pad=w='iw'", ""}),
                 std::string("Command: ffmpeg -i 'file:it'\\''s a?clip.avi' pad=w='iw' ''\n"));
        // Each line lacks a field, holds a negative count, writes a decimal comma, carries a
        // non-numeric extra, or is not a summary at all; all must read as nothing.
        for (const char* damaged :
             {"Summary: video_frames=90 fps=30.000 audio_seconds=3.000",
              "Summary: video_frames=-1 fps=30.000 video_seconds=1.000 audio_seconds=none",
              "Summary: video_frames=90 fps=30,000 video_seconds=3.000 audio_seconds=3.000",
              "Summary: video_frames=90 fps=30.000 video_seconds=3.000 audio_seconds=3.000 loudness=loud",
              "Pos: 60.0s"})
            QVERIFY2(!parseSummary(damaged), damaged);
        // One Progress gathers the key=value lines across calls: only progress=end returns true,
        // and out_time_us is in microseconds, so 1500000 reads as 1.5 s.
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
        // Split at single spaces as the text is written; a refusal must end with status 2 and the
        // Error: line last.
        QCOMPARE(runKelto(text.split(QLatin1Char(' '))), std::pair(2, lastLine));
    }

    // kelto mid-run, ended from outside: killed outright by Stop (ffmpeg dies with it), its parent
    // killed or its reader gone (it stops as on Stop and removes what ffmpeg wrote), and ffmpeg dying
    // (never a success).
    void endings_data() {
        QTest::addColumn<QString>("how");
        // How the last lines start, one under another; empty when nobody reads them.
        QTest::addColumn<QString>("lastLine");
        dataRow("kelto killed", "kill-kelto", "");
        dataRow("its parent killed", "kill-parent", "");
        dataRow("its reader gone", "close-reader", "");
        dataRow("ffmpeg killed", "kill-ffmpeg", "Error: ffmpeg failed");
        dataRow("ffmpeg killed: the command it ran, then why", "kill-ffmpeg",
                "Command: ffmpeg -hide_banner \nError: ffmpeg failed");
    }
    void endings() {
        QFETCH(QString, how);
        QFETCH(QString, lastLine);
        const QString output = m_dir.filePath(QStringLiteral("%1.avi").arg(how));
        // A 20 s input scaled up to 1920x1080; the kill below needs kelto still running once its
        // output has bytes.
        const QStringList arguments{longInput(), "-o",           output, "-ovc",           "lavc",
                                    "-lavcopts", "vcodec=mpeg4", "-vf",  "scale=1920:1080"};
        const QString encoder = QStringLiteral(TESSALY_ENCODER);
        QProcess process;
        // Its lines go where they can always be written, so only its parent's death can end it.
        if (how == QLatin1String("kill-parent"))
            process.start(QStringLiteral("sh"),
                          QStringList{"-c", "\"$0\" \"$@\" >/dev/null & wait", encoder} + arguments);
        else if (how == QLatin1String("close-reader"))
            // The reader goes once ffmpeg has written something.
            process.start(QStringLiteral("sh"),
                          QStringList{"-c", "\"$0\" \"$@\" | (until [ -s \"$3\" ]; do sleep 0.1; done)", encoder} +
                              arguments);
        else
            process.start(encoder, arguments);
        QVERIFY(process.waitForStarted());
        // Up to 30 s for the first output bytes; a process that ended instead fails the Running
        // check, except in the close-reader case, where ending is expected.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(output).size() > 0 || process.state() == QProcess::NotRunning, 30000);
        if (how != QLatin1String("close-reader")) {
            QCOMPARE(process.state(), QProcess::Running);
            // For kill-ffmpeg the victim is the first process started as ffmpeg whose command line
            // holds the output path; value(0) gives 0 when there is none, which the next check
            // rejects.
            const qint64 victim =
                how == QLatin1String("kill-ffmpeg") ? processesNaming(output, "ffmpeg").value(0) : process.processId();
            QVERIFY(victim > 0);
            kill(pid_t(victim), SIGKILL);
        }
        QVERIFY(process.waitForFinished(10000));
        // Up to 10 s for every process naming the output, kelto and ffmpeg alike, to be gone.
        QTRY_COMPARE_WITH_TIMEOUT(processesNaming(output).size(), 0, 10000);
        if (how == QLatin1String("kill-kelto"))
            return; // the job removes what is left
        QVERIFY(!QFileInfo::exists(output));
        if (!lastLine.isEmpty()) {
            QCOMPARE(process.exitCode(), 1);
            const QStringList wanted = lastLine.split('\n');
            const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).trimmed().split('\n');
            // Only the last lines, as many as are wanted, are compared, each by prefix, since the
            // Command line and the Error line go on with details.
            const QStringList last = lines.mid(lines.size() - wanted.size());
            for (qsizetype i = 0; i < wanted.size(); ++i)
                QVERIFY2(last.value(i).startsWith(wanted[i]), qPrintable(last.join('\n')));
        }
    }

    // ffmpeg exits with 0 when it cannot write the end of its output; kelto never calls that a success.
    void unwritableOutput() {
        const QString output = m_dir.filePath(QStringLiteral("full.mkv"));
        // Writes to /dev/full fail as on a full disk; the link keeps the .mkv name so the request
        // itself is accepted.
        QVERIFY(QFile::link(QStringLiteral("/dev/full"), output));
        const auto [status, last] =
            runKelto({longInput(), "-o", output, "-ovc", "lavc", "-lavcopts", "vcodec=mpeg4", "-vf", "scale=64:48"});
        QCOMPARE(status, 1);
        QVERIFY2(last.startsWith(QLatin1String("Error: ffmpeg failed: ")) && last.contains("No space left"),
                 qPrintable(last));
    }

    // Joins of one-second intermediates: their pictures to the frame (sixty WMV clips, whose WMA sound
    // plays a frame of 43 ms before the picture, join to sixty times 31 pictures), and the sound at a
    // rate the codec takes where the profile names one it cannot (Opus at 44100 Hz).
    void joins_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("expected");
        // One second at 30 fps comes out as 31 pictures per intermediate, so 60 rows give 60 × 31
        // = 1860 and 2 rows give 62.
        dataRow("sixty one-second clips", 60,
                "sixty.mp4 -ovc lavc -lavcopts vcodec=libx264 -oac lavc -lavcopts acodec=aac",
                "1860 pictures, sound at 48000 Hz");
        dataRow("a rate the codec cannot take", 2,
                "fitted.webm -ovc lavc -lavcopts vcodec=libvpx-vp9 -oac lavc -lavcopts acodec=libopus -srate 44100",
                "62 pictures, sound at 48000 Hz");
    }
    void joins() {
        QFETCH(int, rows);
        QFETCH(QString, options);
        QFETCH(QString, expected);
        const QString clip = m_dir.filePath(QStringLiteral("second.wmv"));
        const QString intermediate = m_dir.filePath(QStringLiteral("0.avi"));
        // The source and its intermediate are made only once: second.wmv is a second of 64x48 at
        // 25 fps with a sine tone, converted by kelto to 0.avi at 30 fps; the second row reuses
        // them.
        if (!QFileInfo::exists(intermediate)) {
            QCOMPARE(QProcess::execute(QStringLiteral("ffmpeg"),
                                       {"-v", "error", "-f", "lavfi", "-i", "testsrc2=s=64x48:r=25:d=1", "-f", "lavfi",
                                        "-i", "sine=d=1", "-c:v", "wmv2", "-c:a", "wmav2", "-y", clip}),
                     0);
            QCOMPARE(runKelto({clip, "-o", intermediate, "-oac", "mp3lame", "-ovc", "lavc", "-ofps", "30", "-vf",
                               "scale=64:48"})
                         .first,
                     0);
        }
        // The first word of `options` is the output name and the rest are the encoder options; the
        // same intermediate is given `rows` times as input.
        const QString output = m_dir.filePath(options.section(QLatin1Char(' '), 0, 0));
        const auto [status, last] = runKelto(QStringList(rows, intermediate) + QStringList{"-o", output} +
                                             options.section(QLatin1Char(' '), 1).split(QLatin1Char(' ')));
        QVERIFY2(status == 0, qPrintable(last));
        QProcess probe;
        probe.start(QStringLiteral("ffprobe"), {"-v", "error", "-count_packets", "-show_entries",
                                                "stream=nb_read_packets,sample_rate", "-of", "csv=p=0", output});
        QVERIFY(probe.waitForFinished());
        // With csv=p=0 each stream prints one line; the picture count is taken as the last field
        // of the first line and the sample rate as the first field of the second, so the picture
        // stream must be listed first.
        const QStringList streams = QString::fromUtf8(probe.readAll()).trimmed().split('\n');
        QCOMPARE(QStringLiteral("%1 pictures, sound at %2 Hz")
                     .arg(streams.value(0).section(',', -1), streams.value(1).section(',', 0, 0)),
                 expected);
    }

private:
    // 20 s of picture, made once.
    QString longInput() {
        // Made only if absent, so every slot shares one: 20 s of 320x240 at 30 fps in mpeg4,
        // without sound.
        const QString input = m_dir.filePath(QStringLiteral("long.avi"));
        if (!QFileInfo::exists(input))
            QProcess::execute(QStringLiteral("ffmpeg"),
                              {"-v", "error", "-f", "lavfi", "-i", "testsrc2=s=320x240:r=30:d=20", "-c:v", "mpeg4",
                               "-q:v", "5", "-an", "-y", input});
        return input;
    }

    QTemporaryDir m_dir;
};

TESSALY_TEST_MAIN(TestKelto)
#include "tst_kelto.moc"
