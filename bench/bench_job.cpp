// Runs one job (four marker clips of different formats and frame sizes, a shipped profile) through the
// real main window's Start, the same encoder commands bare, and one ffmpeg process that joins the same
// inputs to the same output settings in one pass (its concat filter), one after the other, in one run.
// Prints the wall times and their ratios, the longest time the event loop went without running during
// the job (from the event dispatcher's wake-up to its next wait), the SSIM of both joined outputs
// against the sources, whether Tessaly's output holds every marker, and the temp folder's bytes per
// minute of 1280x720 input. Not a test: only figures.
//
//   bench_job [repeats] [clip-seconds]   (clips are made once into ~/.cache/tessaly-bench/)

#include "BenchReport.h"
#include "app/Forms.h"
#include "app/Main.h"
#include "job/EncoderCommand.h"
#include "platform/Application.h"
#include "prefs/Settings.h"
#include "profiles/OutputSettings.h"
#include "support/ContentCheck.h"
#include "support/ProgramFolder.h"
#include "support/ScriptedServices.h"
#include "support/Window.h"

#include <QAbstractEventDispatcher>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

namespace {
const char* const Profile = "AVI MPEG-4 (general use)";

void run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        qFatal("%s failed", qPrintable(program));
}

// User and system time of this process so far.
double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct JobFigures {
    double seconds = 0;
    double cpuSeconds = 0;
    qint64 longestGapMs = 0;
    QStringList statuses;
};

JobFigures throughTessaly(const QStringList& inputs, const QString& work) {
    testing::ProgramFolder folder;
    folder.copyShippedProfiles();
    folder.linkEncoder();
    TForms forms = CreateForms(folder.executablePath(), {});
    TMainForm& main = *forms.MainForm;
    main.show();
    testing::profileBox(main)->setCurrentIndex(testing::profileBox(main)->findText(QString::fromLatin1(Profile)));
    main.cmbProfileChange();
    for (const QString& input : inputs)
        main.AddTaskFile(input);
    testing::outputEdit(main)->setText(work + QStringLiteral("/tessaly.avi"));
    UseBenchSettings(main, work);

    JobFigures figures;
    // The event loop is not running from the moment it wakes until it is about to wait again; nested
    // processEvents() calls inside that stretch do not end it.
    QElapsedTimer busy;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    const QMetaObject::Connection awake = QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, [&] {
        if (!busy.isValid())
            busy.start();
    });
    const QMetaObject::Connection blocking = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [&] {
        if (busy.isValid())
            figures.longestGapMs = std::max(figures.longestGapMs, busy.elapsed());
        busy.invalidate();
    });
    const double cpuBefore = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    busy.start();
    main.tbtnStartClick();
    AwaitJob(main);
    figures.seconds = wall.nsecsElapsed() / 1e9;
    figures.cpuSeconds = cpuSeconds() - cpuBefore;
    QObject::disconnect(awake);
    QObject::disconnect(blocking);
    for (int i = 0; i < testing::taskList(main)->topLevelItemCount(); ++i)
        figures.statuses << testing::taskList(main)->topLevelItem(i)->text(3);
    return figures;
}

// The same commands, one process after the other, output kept beside the job's.
double bare(const QString& encoder, const QStringList& inputs, const QString& work, const QString& options) {
    const QString temp = work + QStringLiteral("/bare/");
    QDir().mkpath(temp);
    QElapsedTimer wall;
    wall.start();
    QStringList intermediates;
    for (int i = 0; i < inputs.size(); ++i) {
        intermediates << IntermediatePath(temp, i);
        run(encoder, ConversionCommand(inputs[i], intermediates.last(), options, i, int(inputs.size())).arguments);
    }
    run(encoder, JoiningCommand(intermediates, work + QStringLiteral("/bare.avi"), options).arguments);
    const double seconds = wall.nsecsElapsed() / 1e9;
    for (const QString& path : intermediates)
        QFile::remove(path);
    return seconds;
}

// The filter that fits input `i`'s picture into the output frame with its shape kept, at 30 frames a
// second, as the conversion runs do.
QString fitted(int i, const QString& size) {
    const QString w = size.section(QLatin1Char(':'), 0, 0), h = size.section(QLatin1Char(':'), 1, 1);
    return QStringLiteral("[%1:v]scale=%2:%3:force_original_aspect_ratio=decrease,pad=%2:%3:-1:-1,setsar=1,fps=30,"
                          "format=yuv420p")
        .arg(i)
        .arg(w, h);
}

// The one-pass join: one ffmpeg process, every input fitted and joined by its concat filter and encoded
// once with the output settings the option text names.
QStringList onePassArguments(const QStringList& inputs, const QString& size, const QString& options,
                             const QString& output) {
    const auto value = [&](const char* pattern) {
        return QRegularExpression(QString::fromLatin1(pattern)).match(options).captured(1);
    };
    const QString sampleRate = value("-srate (\\d+)");
    QStringList arguments{"-v", "error", "-nostdin", "-y"};
    QString graph, pads;
    for (int i = 0; i < inputs.size(); ++i) {
        arguments << "-i" << inputs[i];
        graph += fitted(i, size) + QStringLiteral("[v%1];[%1:a]aresample=%2,aformat=channel_layouts=stereo[a%1];")
                                       .arg(i)
                                       .arg(sampleRate.isEmpty() ? QStringLiteral("44100") : sampleRate);
        pads += QStringLiteral("[v%1][a%1]").arg(i);
    }
    graph += pads + QStringLiteral("concat=n=%1:v=1:a=1[v][a]").arg(inputs.size());
    const int kbits = value("vbitrate=(\\d+)").toInt();
    arguments << "-filter_complex" << graph << "-map"
              << "[v]"
              << "-map"
              << "[a]"
              << "-c:v" << value("vcodec=(\\w+)") << "-b:v" << QString::number(kbits <= 16000 ? kbits * 1000 : kbits)
              << "-mbd" << value("mbd=(\\d)");
    if (options.contains(QLatin1String("-oac mp3lame")) && options.contains(QLatin1String("vbr=2")))
        arguments << "-c:a"
                  << "libmp3lame"
                  << "-q:a" << value("vbr=2:q=(\\d)");
    else
        qFatal("the one-pass join knows VBR MP3 only: %s", qPrintable(options));
    arguments << "-ac" << value("-channels (\\d+)") << output;
    return arguments;
}

double onePass(const QStringList& inputs, const QString& work, const QString& size, const QString& options) {
    QElapsedTimer wall;
    wall.start();
    run(QStringLiteral("ffmpeg"), onePassArguments(inputs, size, options, work + QStringLiteral("/onepass.avi")));
    return wall.nsecsElapsed() / 1e9;
}

// The SSIM of `output` against the sources fitted into its frame, frame by frame from the start.
double ssim(const QString& output, const QStringList& inputs, const QString& size) {
    QStringList arguments{"-nostdin", "-i", output};
    QString graph, pads;
    for (int i = 0; i < inputs.size(); ++i) {
        arguments << "-i" << inputs[i];
        graph += fitted(i + 1, size) + QStringLiteral("[r%1];").arg(i);
        pads += QStringLiteral("[r%1]").arg(i);
    }
    graph += pads + QStringLiteral("concat=n=%1:v=1:a=0[ref];[0:v]format=yuv420p[out];[out][ref]ssim=shortest=1")
                        .arg(inputs.size());
    arguments << "-filter_complex" << graph << "-f"
              << "null"
              << "-";
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("ffmpeg"), arguments);
    process.waitForFinished(-1);
    const QRegularExpressionMatch all =
        QRegularExpression(QStringLiteral("SSIM .* All:([0-9.]+)")).match(QString::fromUtf8(process.readAll()));
    if (!all.hasMatch())
        qFatal("no SSIM for %s", qPrintable(output));
    return all.captured(1).toDouble();
}

// Bytes a conversion run leaves in the temp folder per minute of 1280x720 input, converted to 1280x720.
double tempBytesPerMinute(const QString& encoder, const QString& work) {
    const QString input =
        BenchClips(QStringLiteral("job"), {QStringLiteral("mp4 libx264 aac 30 1280x720 -preset veryfast")}, 20).first();
    const QString intermediate = IntermediatePath(work + QLatin1Char('/'), 99);
    run(encoder,
        ConversionCommand(input, intermediate, QStringLiteral(" -ovc lavc -vf scale=1280:720"), 0, 1).arguments);
    const double bytes = QFileInfo(intermediate).size();
    QFile::remove(intermediate);
    return bytes / (20.0 / 60);
}

// The size and option texts the job gives the encoder, read the way Start reads them.
std::pair<QString, QString> commandTexts() {
    testing::ProgramFolder folder;
    folder.copyShippedProfiles();
    TForms forms = CreateForms(folder.executablePath(), {});
    TMainForm& main = *forms.MainForm;
    main.show();
    testing::profileBox(main)->setCurrentIndex(testing::profileBox(main)->findText(QString::fromLatin1(Profile)));
    main.cmbProfileChange();
    const QString options = main.BuildEncoderOptions(main.ProfilePath());
    return {FrameOf(options), options};
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}
} // namespace

int main(int argc, char** argv) {
    platform::TApplication app(argc, argv);
    testing::ScriptedServices services;
    testing::installScripted(services);
    const QStringList arguments = QCoreApplication::arguments();
    const int repeats = arguments.size() > 1 ? arguments[1].toInt() : 3;
    const double clipSeconds = arguments.size() > 2 ? arguments[2].toDouble() : 5;

    const QStringList inputs =
        BenchClips(QStringLiteral("job"),
                   {QStringLiteral("mp4 mpeg4 aac 25 320x240"), QStringLiteral("avi mpeg4 libmp3lame 30 640x360"),
                    QStringLiteral("mpg mpeg1video mp2 25 352x288"), QStringLiteral("wmv wmv2 wmav2 15 176x144")},
                   clipSeconds);
    const auto [size, options] = commandTexts();
    std::printf("job: 4 clips of %.1f s, profile \"%s\", size %s, options%s\n", clipSeconds, Profile, qPrintable(size),
                qPrintable(options));
    std::printf(
        "one pass: ffmpeg %s\n",
        qPrintable(onePassArguments(inputs, size, options, QStringLiteral("onepass.avi")).join(QLatin1Char(' '))));
    testing::ProgramFolder encoderFolder;
    encoderFolder.linkEncoder();
    const QString encoder = encoderFolder.path(QStringLiteral("kelto.dll"));

    std::vector<double> tessaly, plain, single, ratios, singleRatios;
    qint64 longestGap = 0;
    QTemporaryDir last;
    for (int r = 0; r < repeats; ++r) {
        QTemporaryDir scratch;
        const QString work = r + 1 == repeats ? last.path() : scratch.path();
        // Alternate the order so that a warm cache favours none.
        double b = 0, o = 0;
        if (r % 2) {
            b = bare(encoder, inputs, work, options);
            o = onePass(inputs, work, size, options);
        }
        const JobFigures t = throughTessaly(inputs, work);
        if (r % 2 == 0) {
            b = bare(encoder, inputs, work, options);
            o = onePass(inputs, work, size, options);
        }
        if (t.statuses != QStringList(inputs.size(), QStringLiteral("Complete")))
            qFatal("the job did not complete: %s", qPrintable(t.statuses.join(QLatin1Char(','))));
        tessaly.push_back(t.seconds);
        plain.push_back(b);
        single.push_back(o);
        ratios.push_back(t.seconds / b);
        singleRatios.push_back(t.seconds / o);
        longestGap = std::max(longestGap, t.longestGapMs);
        std::printf("run %d: Tessaly %.3f s (its own CPU %.3f s), bare %.3f s, one pass %.3f s, ratios %.3f and %.3f, "
                    "longest event-loop gap %lld ms\n",
                    r + 1, t.seconds, t.cpuSeconds, b, o, t.seconds / b, t.seconds / o,
                    static_cast<long long>(t.longestGapMs));
        std::fflush(stdout);
    }
    const QString joined = last.filePath(QStringLiteral("tessaly.avi"));
    const double tessalySsim = ssim(joined, inputs, size);
    const double onePassSsim = ssim(last.filePath(QStringLiteral("onepass.avi")), inputs, size);
    QList<testing::MarkerInput> markers;
    for (const QString& input : inputs)
        markers << testing::InputOf(testing::ReadMarkers(input));
    const QString verdict = testing::JoinVerdict(testing::ReadMarkers(joined), markers);
    std::printf("content of Tessaly's output: %s\n",
                verdict.isEmpty() ? "every flash and beep in place" : qPrintable(verdict));
    const double tempRate = tempBytesPerMinute(encoder, last.path());

    std::printf("median: Tessaly %.3f s, bare %.3f s, one pass %.3f s; Tessaly / bare %.3f (goal <= 1.02), Tessaly / "
                "one pass %.3f (goal <= 1.5); longest event-loop gap %lld ms (goal < 50); SSIM %.4f against one pass "
                "%.4f\n",
                median(tessaly), median(plain), median(single), median(ratios), median(singleRatios),
                static_cast<long long>(longestGap), tessalySsim, onePassSsim);
    BenchReport("job through Tessaly (median)", median(tessaly), "s", "");
    BenchReport("same encoder commands bare (median)", median(plain), "s", "");
    BenchReport("one ffmpeg pass, concat filter (median)", median(single), "s", "");
    BenchReport("job / bare (median)", median(ratios), "ratio", "<= 1.02");
    BenchReport("job / one pass (median)", median(singleRatios), "ratio", "<= 1.5");
    BenchReport("SSIM of the job's output", tessalySsim, "SSIM", "");
    BenchReport("SSIM of the one-pass output", onePassSsim, "SSIM", "");
    BenchReport("SSIM the job's output falls short by", (onePassSsim - tessalySsim) * 1000, "1/1000", "<= 5");
    BenchReport("job output holds every marker", verdict.isEmpty() ? 1 : 0, "yes=1", "1");
    BenchReport("temp folder per minute of 1280x720", tempRate / 1e6, "MB/min", "");
    BenchReport("longest event-loop stall during a job", static_cast<double>(longestGap), "ms", "< 50");
    return 0;
}
