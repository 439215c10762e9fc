/*
 * Makes marker clips with ffmpeg: a darkened test pattern that flashes white and beeps at whole
 * seconds. It reads any file back through ffprobe and ffmpeg into a MarkerReading of flash times,
 * beep times, flash shapes, lengths and stillness, and judges a joined output against the inputs
 * it was made from. MakeInput makes a clip and checks it against the ideal markers derived from
 * its description. Its measured reading then becomes an input for JoinVerdict. JoinVerdict lays
 * the inputs end to end, removes a small common lead, and gathers every fault into one text that
 * is empty when the output passes.
 */
#include "support/ContentCheck.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

namespace testing {

namespace {
// The reader's frame: small enough to keep a whole output in memory, fine enough for the bars.
constexpr int AnalysisWidth = 160;
constexpr int AnalysisHeight = 120;
// Bytes in one decoded gray frame, 19200; the raw picture stream is cut into frames of this size.
constexpr int AnalysisPixels = AnalysisWidth * AnalysisHeight;
// The darkened picture stays below 110; a flash, even after lossy coding, well above.
constexpr int BrightLuma = 170;
// A flash covers at least the picture inside its bars (a portrait picture in a 4:3 frame: 42 %).
constexpr double FlashShare = 0.2;
// A frame moved when this share of its pixels changed by more than the coding noise.
constexpr int ChangedLuma = 10;
// 0.002 of 19200 pixels is 38.4, so at least 39 pixels must change by more than ChangedLuma for a
// frame to count as moving.
constexpr double MovedShare = 0.002;
// Sound is decoded to mono signed 16-bit at this rate, so sample index / 16000 is its time in
// seconds.
constexpr int SampleRate = 16000;
// 15 % of full scale, 4915 in integer arithmetic; a bed of 0.15 amplitude or more would cross it
// and be read as beeps.
constexpr int BeepLevel = 32767 * 15 / 100;
// At 16000 Hz this is 1600 samples.
constexpr double BeepRearm = 0.1; // quiet seconds before the next onset counts
// The furthest a beep may sit from the flash it belongs to, 40 ms.
constexpr double BeepTolerance = 0.040;
// The longest run of unchanging non-flash pictures allowed, in seconds, beyond any held picture.
constexpr double StillLimit = 0.25;
// Relative error allowed between a measured shape and the one expected, for both the frame and the
// pictures in it.
constexpr double ShapeTolerance = 0.05;
// Markers stop short of a clip's end, so that none is cut in half by the end.
constexpr double MarkerMargin = 0.25;
// Sound that outlasts its picture by more than an encoder's padding holds the last picture.
constexpr double HeldSoundMinimum = 0.15;
// Only a positive lead up to this size is taken as the encoder's and subtracted; a larger one is
// compared as it stands.
constexpr double MaxLead = 0.15;
// The pixel formats every player decodes.
const QStringList PlayablePixels = {QStringLiteral("yuv420p"), QStringLiteral("yuvj420p")};

// Parses "30000/1001" to 29.97 and "25" to 25; a zero denominator ("0/0") or non-numeric text
// gives 0. It is also used for sample aspect ratios once ':' becomes '/'.
double rateValue(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('/'));
    const double numerator = parts.value(0).toDouble();
    const double denominator = parts.size() > 1 ? parts[1].toDouble() : 1;
    return denominator > 0 ? numerator / denominator : 0;
}

// Runs `program`; its output in `output` and what it said on its error channel in `said`.
QString run(const QString& program, const QStringList& arguments, QByteArray* output = nullptr,
            QString* said = nullptr) {
    QProcess process;
    process.start(program, arguments);
    // No time limit. On failure the returned text carries the error channel, and neither output is
    // filled.
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return program + QStringLiteral(" failed: ") + QString::fromUtf8(process.readAllStandardError()).trimmed();
    if (output)
        *output = process.readAllStandardOutput();
    if (said)
        *said = QString::fromUtf8(process.readAllStandardError()).trimmed();
    return {};
}

// Upper median for an even count: [1 2 3 4] gives 3; an empty list gives 0.
double median(QList<double> values) {
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The white area of a flash frame as fractions of the frame: the columns and rows that hold at least
// half as many bright pixels as the brightest column and row (bars hold none).
std::pair<double, double> brightShape(const uchar* frame) {
    // Counts bright pixels per column and per row. A flash whose white spans 120 of the 160
    // columns and all 120 rows gives {0.75, 1.0}. This is called only for flash frames, so the
    // maximum count is above zero.
    QList<int> columns(AnalysisWidth, 0), rows(AnalysisHeight, 0);
    for (int y = 0; y < AnalysisHeight; ++y)
        for (int x = 0; x < AnalysisWidth; ++x)
            if (frame[y * AnalysisWidth + x] > BrightLuma) {
                ++columns[x];
                ++rows[y];
            }
    const auto share = [](const QList<int>& counts) {
        const int most = *std::max_element(counts.begin(), counts.end());
        return double(std::count_if(counts.begin(), counts.end(), [&](int c) { return 2 * c >= most; })) /
               counts.size();
    };
    return {share(columns), share(rows)};
}

// Any partial frame at the end of the raw data is dropped by the integer division.
void readPicture(const QByteArray& raw, MarkerReading& reading) {
    reading.frames = int(raw.size() / AnalysisPixels);
    reading.videoSeconds = reading.frames / reading.rate;
    const auto* data = reinterpret_cast<const uchar*>(raw.constData());
    const uchar* previous = nullptr;
    bool inFlash = false;
    int stillFrames = 0, longestStillFrames = 0;
    for (int n = 0; n < reading.frames; ++n) {
        const uchar* frame = data + qsizetype(n) * AnalysisPixels;
        const int bright = int(std::count_if(frame, frame + AnalysisPixels, [](uchar v) { return v > BrightLuma; }));
        const bool flash = bright >= FlashShare * AnalysisPixels;
        // Only the first frame of a run of flash frames records a time and a shape, so a flash
        // lasting several frames counts once.
        if (flash && !inFlash) {
            reading.flashes << n / reading.rate;
            const auto [width, height] = brightShape(frame);
            // The analysis frame is squashed to 160x120 whatever the real shape, so the white
            // fractions are scaled by the shown frame shape. For example, 1.778 * 0.75 / 1.0 gives
            // a 1.333 picture.
            reading.flashShapes << reading.frameAspect * width / height;
        }
        inFlash = flash;
        // Flash frames are kept out of the stillness count and never become `previous`, so the
        // frames on either side of a flash are compared with each other.
        if (flash)
            continue;
        if (previous) {
            int changed = 0;
            for (int i = 0; i < AnalysisPixels; ++i)
                changed += std::abs(frame[i] - previous[i]) > ChangedLuma;
            // A moving frame ends the run. N identical frames in a row give a run of N - 1.
            stillFrames = changed >= MovedShare * AnalysisPixels ? 0 : stillFrames + 1;
            longestStillFrames = std::max(longestStillFrames, stillFrames);
        }
        previous = frame;
    }
    // For example, a run of 10 frames at 25 fps is 0.4 s.
    reading.longestStill = longestStillFrames / reading.rate;
}

// Decodes beep onsets. A loud sample after at least 1600 quiet samples starts a new beep. `quiet`
// starts full, so a beep at sample 0 counts. Each loud sample resets the count, so the few quiet
// samples near the 1 kHz tone's zero crossings never rearm it.
void readSound(const QByteArray& raw, MarkerReading& reading) {
    const auto* samples = reinterpret_cast<const qint16*>(raw.constData());
    const qsizetype count = raw.size() / 2;
    reading.audioSeconds = double(count) / SampleRate;
    const qsizetype rearm = qsizetype(BeepRearm * SampleRate);
    qsizetype quiet = rearm;
    for (qsizetype i = 0; i < count; ++i) {
        if (std::abs(int(samples[i])) < BeepLevel) {
            ++quiet;
            continue;
        }
        if (quiet >= rearm)
            reading.beeps << double(i) / SampleRate;
        quiet = 0;
    }
}

// Formats times to milliseconds, as in "[0.500 1.500]".
QString secondsList(const QList<double>& values) {
    QStringList texts;
    for (double value : values)
        texts << QString::number(value, 'f', 3);
    return QLatin1Char('[') + texts.join(QLatin1Char(' ')) + QLatin1Char(']');
}

// Each item of `actual` against the same item of `expected`, within 1 % + 0.1 s of its time.
void comparePlaces(const char* what, const QList<double>& actual, const QList<double>& expected, QStringList& faults) {
    // A count mismatch reports both lists and stops; otherwise only the first time out of place is
    // reported. The tolerance grows with the time: 0.2 s at 10 s.
    if (actual.size() != expected.size()) {
        faults << QStringLiteral("%1 %2 %3, the inputs have %4 at %5")
                      .arg(actual.size())
                      .arg(QString::fromLatin1(what))
                      .arg(secondsList(actual))
                      .arg(expected.size())
                      .arg(secondsList(expected));
        return;
    }
    for (qsizetype i = 0; i < actual.size(); ++i)
        if (std::abs(actual[i] - expected[i]) > 0.1 + 0.01 * expected[i]) {
            faults << QStringLiteral("%1 %2 at %3 s, its input puts it at %4 s")
                          .arg(QString::fromLatin1(what))
                          .arg(i + 1)
                          .arg(actual[i], 0, 'f', 3)
                          .arg(expected[i], 0, 'f', 3);
            return;
        }
}

void compareLength(const char* what, double actual, double expected, QStringList& faults) {
    // Same tolerance as comparePlaces: an expected 1.8 s allows 0.118 s either way.
    if (std::abs(actual - expected) > 0.01 * expected + 0.1)
        faults << QStringLiteral("%1 lasts %2 s, the inputs together %3 s")
                      .arg(QString::fromLatin1(what))
                      .arg(actual, 0, 'f', 3)
                      .arg(expected, 0, 'f', 3);
}
} // namespace

// Parses "codec[/tag] audio-codec-or-dash rate WxH", then the optional seconds=, sound=, lead= and
// bed= words, then extra arguments. The optional keys are tried once each in that order against
// the first remaining word, so a key out of order ends up in `extra`. "libx264 aac 30000/1001
// 384x216 seconds=0.5 -pix_fmt yuv444p" gives seconds 0.5 and extra [-pix_fmt yuv444p].
MarkerClip MarkerClipOf(const QString& text) {
    QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    MarkerClip clip;
    const QStringList video = words.value(0).split(QLatin1Char('/'));
    clip.videoCodec = video.value(0);
    clip.videoTag = video.value(1);
    clip.audioCodec = words.value(1) == QLatin1String("-") ? QString() : words.value(1);
    clip.rate = words.value(2);
    const QStringList size = words.value(3).split(QLatin1Char('x'));
    clip.size = QSize(size.value(0).toInt(), size.value(1).toInt());
    words = words.mid(4);
    for (const auto& [key, value] : {std::pair{"seconds=", &clip.seconds}, std::pair{"sound=", &clip.soundSeconds},
                                     std::pair{"lead=", &clip.soundLead}, std::pair{"bed=", &clip.bed}})
        if (!words.isEmpty() && words.first().startsWith(QLatin1String(key)))
            *value = words.takeFirst().mid(int(qstrlen(key))).toDouble();
    clip.extra = words;
    return clip;
}

QString MakeMarkerClip(const MarkerClip& clip, const QString& path) {
    const double rate = rateValue(clip.rate);
    // At rates above 30 the flash lasts long enough that an even drop to 30 frames a second keeps it.
    const int flashFrames = rate > 30 ? int(std::ceil(rate / 30)) : 1;
    // White from 0.5 s on, before seconds - 0.25, during the first flashFrames frame times of each
    // second. At 25 fps that is t in [n, n+0.04). The +0.0001 keeps a frame time just under a
    // whole second inside the window. A 1.3 s clip flashes at 1 s only; a 0.5 s clip never
    // flashes.
    const QString flash = QStringLiteral("gte(t,0.5)*lt(t,%1)*lt(mod(t+0.0001,1),%2/(%3))")
                              .arg(clip.seconds - MarkerMargin)
                              .arg(flashFrames)
                              .arg(clip.rate);
    // Scaling luma by 0.45 keeps the pattern below BrightLuma; the filled white box is switched on
    // only where the flash expression holds.
    const QString video = QStringLiteral("testsrc2=size=%1x%2:rate=%3,lutyuv=y=val*0.45,"
                                         "drawbox=x=0:y=0:w=iw:h=ih:color=white:t=fill:enable='%4'")
                              .arg(clip.size.width())
                              .arg(clip.size.height())
                              .arg(clip.rate, flash);
    QStringList arguments{"-v", "error", "-nostdin", "-y", "-f", "lavfi", "-t", QString::number(clip.seconds),
                          "-i", video};
    if (clip.audioCodec.isEmpty()) {
        arguments << "-an";
    } else {
        // The sound's own time runs `soundLead` ahead of the picture's; its beeps are at the picture's
        // whole seconds, from 0 on.
        const double sound = clip.soundSeconds > 0 ? clip.soundSeconds : clip.seconds;
        // A 40 ms, 0.7 amplitude 1 kHz tone at each whole second of (t - lead) from 0 until sound
        // - 0.25, plus a 220 Hz bed at amplitude `bed`, at 48000 Hz. For lead 0 and 1.3 s, the
        // beeps fall at 0 and 1.
        const QString t = QStringLiteral("(t-%1)").arg(clip.soundLead);
        arguments << "-itsoffset" << QString::number(-clip.soundLead) << "-f"
                  << "lavfi"
                  << "-t" << QString::number(sound + clip.soundLead) << "-i"
                  << QStringLiteral("aevalsrc='0.7*sin(2*PI*1000*t)*gte(%1,0)*lt(%1,%2)*lt(mod(%1+0.0001,1),0.04)+"
                                    "%3*sin(2*PI*220*t)':s=48000")
                         .arg(t)
                         .arg(sound - MarkerMargin)
                         .arg(clip.bed)
                  << "-c:a" << clip.audioCodec;
    }
    arguments << "-c:v" << clip.videoCodec;
    if (!clip.videoTag.isEmpty())
        arguments << "-tag:v" << clip.videoTag;
    // Extra arguments come after the codecs, just before the output path.
    arguments << clip.extra << path;
    return run(QStringLiteral("ffmpeg"), arguments);
}

// The median ignores a few misread flashes.
double MarkerReading::pictureAspect() const {
    return median(flashShapes);
}

QString MarkerReading::describe() const {
    double worst = 0;
    for (double offset : offsets)
        worst = std::max(worst, std::abs(offset));
    return QStringLiteral("%1 frames of %11 at %2 fps (%3 s), sound %4; flashes %5; beeps %6; worst offset %7 ms; "
                          "longest still %8 s; picture shapes %9 in a %10:1 frame")
        .arg(frames)
        .arg(rate, 0, 'f', 3)
        .arg(videoSeconds, 0, 'f', 3)
        .arg(hasSound ? QString::number(audioSeconds, 'f', 3) + QStringLiteral(" s") : QStringLiteral("none"))
        .arg(secondsList(flashes))
        .arg(secondsList(beeps))
        .arg(worst * 1000, 0, 'f', 1)
        .arg(longestStill, 0, 'f', 3)
        .arg(secondsList(flashShapes))
        .arg(frameAspect, 0, 'f', 3)
        .arg(pixelFormat);
}

// Probes the streams first, then decodes the first video and first audio stream in one ffmpeg run
// and measures them.
MarkerReading ReadMarkers(const QString& path) {
    MarkerReading reading;
    QByteArray probeText;
    reading.error = run(QStringLiteral("ffprobe"),
                        {"-v", "error", "-show_entries",
                         "stream=codec_type,codec_name,width,height,avg_frame_rate,r_frame_rate,sample_aspect_ratio,"
                         "pix_fmt",
                         "-of", "json", path},
                        &probeText);
    if (!reading.error.isEmpty())
        return reading;
    QJsonObject video;
    QString soundCodec;
    for (const QJsonValue& stream : QJsonDocument::fromJson(probeText)["streams"].toArray()) {
        const QString type = stream["codec_type"].toString();
        // Only the first video stream is used, and only the codec name of the first audio stream
        // is kept.
        if (type == QLatin1String("video") && video.isEmpty())
            video = stream.toObject();
        if (type == QLatin1String("audio") && !reading.hasSound)
            soundCodec = stream["codec_name"].toString();
        reading.hasSound = reading.hasSound || type == QLatin1String("audio");
    }
    if (video.isEmpty()) {
        reading.error = path + QStringLiteral(" has no video stream");
        return reading;
    }
    // Falls back to r_frame_rate when the average rate is 0, unparsable or above 240.
    QString rateText = video["avg_frame_rate"].toString();
    if (rateValue(rateText) <= 0 || rateValue(rateText) > 240)
        rateText = video["r_frame_rate"].toString();
    reading.rate = rateValue(rateText);
    if (reading.rate <= 0) {
        reading.error = path + QStringLiteral(" has no frame rate");
        return reading;
    }
    // "0:1" or a missing ratio parses to 0 and is treated as square pixels. For example, 720x576
    // with 16:15 pixels gives 1.25 * 1.0667 = 1.333 shown.
    const double sampleAspect = rateValue(video["sample_aspect_ratio"].toString().replace(QLatin1Char(':'), '/'));
    reading.storedAspect = video["width"].toDouble() / std::max(1.0, video["height"].toDouble());
    reading.frameAspect = reading.storedAspect * (sampleAspect > 0 ? sampleAspect : 1);
    reading.pixelFormat = video["pix_fmt"].toString();

    // Both streams in one run, so that both share the file's zero; the picture at its own rate from
    // time 0 (a late start repeats the first frame), the sound padded with silence where it starts late.
    QTemporaryDir folder;
    // The folder is removed when the function returns, after the sound file has been read.
    const QString soundPath = folder.filePath(QStringLiteral("sound.raw"));
    // Players keep the first frame of WMA sound, which FFmpeg's decoder drops unless told not to.
    const QStringList soundAsPlayed =
        soundCodec.startsWith(QLatin1String("wmav")) ? QStringList{"-flags2", "+skip_manual"} : QStringList{};
    QStringList arguments = QStringList{"-v", "error", "-nostdin"} + soundAsPlayed;
    // Gray pictures at the probed rate go to standard output; the sound goes to a file, since both
    // cannot share one pipe.
    arguments << QStringList{"-i",
                             path,
                             "-map",
                             "0:v:0",
                             "-vf",
                             QStringLiteral("fps=%1:start_time=0,scale=%2:%3,format=gray")
                                 .arg(rateText)
                                 .arg(AnalysisWidth)
                                 .arg(AnalysisHeight),
                             "-f",
                             "rawvideo",
                             "pipe:1"};
    if (reading.hasSound)
        arguments << "-map"
                  << "0:a:0"
                  << "-af"
                  << "aresample=async=1:first_pts=0"
                  << "-ac"
                  << "1"
                  << "-ar" << QString::number(SampleRate) << "-f"
                  << "s16le"
                  << "-y" << soundPath;
    QByteArray picture;
    // On success, whatever ffmpeg still printed at error level is kept as decode errors, which
    // JoinVerdict reports as a fault.
    reading.error = run(QStringLiteral("ffmpeg"), arguments, &picture, &reading.decodeErrors);
    if (!reading.error.isEmpty())
        return reading;
    readPicture(picture, reading);
    if (reading.hasSound) {
        QFile sound(soundPath);
        if (!sound.open(QIODevice::ReadOnly)) {
            reading.error = QStringLiteral("cannot read the decoded sound of ") + path;
            return reading;
        }
        readSound(sound.readAll(), reading);
    }
    // Each beep within 0.2 s of its nearest flash records beep minus flash: a beep at 1.02 s by a
    // flash at 1.00 s gives +0.02.
    if (!reading.flashes.isEmpty())
        for (double beep : reading.beeps) {
            const auto nearest =
                std::min_element(reading.flashes.begin(), reading.flashes.end(),
                                 [&](double a, double b) { return std::abs(a - beep) < std::abs(b - beep); });
            // A beep far from every flash (at the start of the sound, or under a held picture) has none.
            if (std::abs(beep - *nearest) < 0.2)
                reading.offsets << beep - *nearest;
        }
    return reading;
}

// Beeps are dropped when there is no sound. If the sound outlasts the picture by more than 0.15 s,
// that surplus is the held time and the input lasts as long as the sound. Video 1.28 s with sound
// 1.5 s gives held 0.22 and length 1.5.
MarkerInput InputOf(const MarkerReading& reading) {
    MarkerInput input{reading.flashes,
                      reading.hasSound ? reading.beeps : QList<double>{},
                      reading.flashShapes,
                      reading.videoSeconds,
                      0,
                      reading.hasSound};
    if (reading.hasSound && reading.audioSeconds - reading.videoSeconds > HeldSoundMinimum) {
        input.held = reading.audioSeconds - reading.videoSeconds;
        input.seconds = reading.audioSeconds;
    }
    return input;
}

MarkerInput IdealInput(const MarkerClip& clip) {
    MarkerInput input;
    for (int second = 1; second < clip.seconds - MarkerMargin; ++second) {
        input.flashes << second;
        input.shapes << double(clip.size.width()) / clip.size.height();
    }
    input.hasSound = !clip.audioCodec.isEmpty();
    const double sound = clip.soundSeconds > 0 ? clip.soundSeconds : clip.seconds;
    for (int second = 0; input.hasSound && second < sound - MarkerMargin; ++second)
        input.beeps << second + clip.soundLead;
    input.seconds = clip.seconds + clip.soundLead;
    if (input.hasSound && sound - clip.seconds > HeldSoundMinimum) {
        input.held = sound - clip.seconds;
        input.seconds = sound + clip.soundLead;
    }
    // Beeps already include the lead; the flashes are moved by it here, so every marker shifts
    // alike.
    for (double& flash : input.flashes)
        flash += clip.soundLead;
    return input;
}

QString JoinVerdict(const MarkerReading& output, const QList<MarkerInput>& inputs, std::optional<double> shownFrame) {
    if (!output.error.isEmpty())
        return output.error;
    QList<double> flashes, beeps, shapes;
    QList<bool> paired; // whether each beep has a flash of its input within the tolerance
    double start = 0;
    double held = 0;
    bool sound = false;
    // Each input's markers are offset by the summed lengths of the inputs before it. A 1.3 s input
    // with flashes [1] and beeps [0 1] followed by a 0.5 s input with beeps [0] expects flashes
    // [1], beeps [0 1 1.3] and 1.8 s in all.
    for (const MarkerInput& input : inputs) {
        for (double flash : input.flashes)
            flashes << start + flash;
        for (double beep : input.beeps) {
            beeps << start + beep;
            // In that example only the beep at 1 s is paired; the beeps at 0 and 1.3 have no flash
            // within 40 ms.
            paired << std::any_of(input.flashes.begin(), input.flashes.end(),
                                  [&](double flash) { return std::abs(flash - beep) <= BeepTolerance; });
        }
        shapes << input.shapes;
        sound = sound || input.hasSound;
        held = std::max(held, input.held);
        start += input.seconds;
    }
    // An encoder's own lead before the whole output moves every marker alike.
    const double lead = !output.flashes.isEmpty() && !flashes.isEmpty() ? output.flashes[0] - flashes[0] : 0;
    const auto shifted = [&](QList<double> values) {
        if (lead > 0 && lead <= MaxLead)
            for (double& value : values)
                value -= lead;
        return values;
    };
    const double leadTaken = lead > 0 && lead <= MaxLead ? lead : 0;
    QStringList faults;
    if (!output.decodeErrors.isEmpty())
        faults << QStringLiteral("decoding it prints: ") + output.decodeErrors.left(400);
    comparePlaces("flashes", shifted(output.flashes), flashes, faults);
    if (sound && !output.hasSound)
        faults << QStringLiteral("no sound, though inputs have sound");
    comparePlaces("beeps", shifted(output.beeps), beeps, faults);
    // Runs only when the counts agree. Output beeps and flashes carry the same lead, so their
    // distance needs no shift; only the first beep too far from its flash is reported.
    if (output.beeps.size() == beeps.size())
        for (qsizetype i = 0; i < beeps.size(); ++i) {
            const auto nearest =
                std::min_element(output.flashes.begin(), output.flashes.end(), [&](double a, double b) {
                    return std::abs(a - output.beeps[i]) < std::abs(b - output.beeps[i]);
                });
            if (paired[i] && nearest != output.flashes.end() && std::abs(output.beeps[i] - *nearest) > BeepTolerance) {
                faults << QStringLiteral("beep at %1 s is %2 ms from its flash")
                              .arg(output.beeps[i], 0, 'f', 3)
                              .arg((output.beeps[i] - *nearest) * 1000, 0, 'f', 1);
                break;
            }
        }
    if (!PlayablePixels.contains(output.pixelFormat))
        faults << QStringLiteral("pictures in %1, which many players refuse").arg(output.pixelFormat);
    // Relative: asked 1.778 and read 1.70 is 4.4 % off and passes.
    if (shownFrame && std::abs(output.frameAspect / *shownFrame - 1) > ShapeTolerance)
        faults << QStringLiteral("the frame is shown %1 wide for 1 high, asked for %2")
                      .arg(output.frameAspect, 0, 'f', 3)
                      .arg(*shownFrame, 0, 'f', 3);
    // A frame told to show another shape stretches every picture in it alike.
    const double stretch = shownFrame ? *shownFrame / output.storedAspect : 1;
    if (output.flashShapes.size() == shapes.size())
        for (qsizetype i = 0; i < shapes.size(); ++i)
            if (std::abs(output.flashShapes[i] / (shapes[i] * stretch) - 1) > ShapeTolerance) {
                faults << QStringLiteral("flash %1 shows a picture %2 wide for 1 high, its input %3")
                              .arg(i + 1)
                              .arg(output.flashShapes[i], 0, 'f', 3)
                              .arg(shapes[i] * stretch, 0, 'f', 3);
                break;
            }
    // Stillness from held pictures is allowed on top of the 0.25 s limit, taking the longest held
    // time of any input.
    if (output.longestStill > StillLimit + held)
        faults << QStringLiteral("the picture stands still for %1 s").arg(output.longestStill, 0, 'f', 3);
    // Both lengths are measured from after the removed lead, against the summed input lengths.
    compareLength("the picture", output.videoSeconds - leadTaken, start, faults);
    if (sound)
        compareLength("the sound", output.audioSeconds - leadTaken, start, faults);
    if (faults.isEmpty())
        return {};
    return faults.join(QLatin1Char('\n')) + QStringLiteral("\nread: ") + output.describe();
}

// Returns the measured reading as an input even when the check fails; only a failed ffmpeg run
// returns an empty input.
MarkerInput MakeInput(const MarkerClip& clip, const QString& path, QString& error) {
    error = MakeMarkerClip(clip, path);
    if (!error.isEmpty())
        return {};
    const MarkerReading reading = ReadMarkers(path);
    const MarkerInput ideal = IdealInput(clip);
    // The clip's own pixels are what its row asks for; a join must make them playable. A player holds
    // its last picture while its sound goes on, and plays silence after sound that ends first.
    MarkerReading markers = reading;
    // The check judges the clip as a player would show it: its pixel format as playable, its
    // picture lengthened by the held time, and its sound at least as long as its picture.
    markers.pixelFormat = PlayablePixels.first();
    markers.videoSeconds += ideal.held;
    if (markers.hasSound)
        markers.audioSeconds = std::max(markers.audioSeconds, markers.videoSeconds);
    error = JoinVerdict(markers, {ideal});
    if (!error.isEmpty())
        error = path + QStringLiteral(" as made: ") + error;
    return InputOf(reading);
}

// One hash per decoded video frame, in order. framemd5 comment lines start with '#', and each data
// line has six comma-separated fields, the last being the hash. A failed run sets `error` and
// yields an empty list.
QStringList FrameHashes(const QString& path, QString& error) {
    QByteArray text;
    error = run(QStringLiteral("ffmpeg"),
                {"-v", "error", "-nostdin", "-i", path, "-map", "0:v:0", "-f", "framemd5", "-"}, &text);
    QStringList hashes;
    for (const QByteArray& line : text.split('\n'))
        if (!line.startsWith('#') && line.count(',') == 5)
            hashes << QString::fromLatin1(line.split(',').last().trimmed());
    return hashes;
}

} // namespace testing
