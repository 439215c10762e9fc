// Runs one job (four grainy clips of 10 s by default: 1080p and 720p H.264, 480p MPEG-4 in AVI, 576p
// MPEG-2) under the default MP4 profile and under the AVI MPEG-4 profile, each through the real main
// window's Start, the same encoder commands bare, and one ffmpeg process that joins the same inputs to
// the same output settings in one pass (its concat filter), side by side in one run. Prints the wall
// times and their ratios, the joining stage's share of the job, the peak memory of the encoder's
// processes and of the one pass, the longest time the event loop went without running during the job,
// the SSIM of both outputs against the sources fitted losslessly into the output's frame, whether
// Tessaly's output holds every marker, and the temp folder's bytes per minute. Not a test: only
// figures.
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
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>

namespace {
// The profiles compared, with how close to the one pass their job is meant to come.
const std::pair<const char*, const char*> Profiles[] = {{"Any device MP4 (H.264 + AAC)", "<= 1.05"},
                                                        {"AVI MPEG-4 (general use)", "<= 1.10"}};

// Runs `program` to its end; the peak memory of it and its children (kB) goes into `peakKb`.
void run(const QString& program, const QStringList& arguments, long* peakKb = nullptr) {
    const pid_t pid = SpawnQuiet(program, arguments, true);
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        qFatal("%s failed", qPrintable(program));
    if (peakKb)
        *peakKb = std::max(*peakKb, usage.ru_maxrss);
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
    double joiningSeconds = 0; // from the joining stage's start to the job's end
    qint64 longestGapMs = 0;
    QStringList statuses;
};

TForms formsWith(const testing::ProgramFolder& folder, const char* profile) {
    TForms forms = CreateForms(folder.executablePath(), {});
    forms.MainForm->show();
    testing::profileBox(*forms.MainForm)
        ->setCurrentIndex(testing::profileBox(*forms.MainForm)->findText(QString::fromLatin1(profile)));
    forms.MainForm->cmbProfileChange();
    return forms;
}

JobFigures throughTessaly(const char* profile, const QStringList& inputs, const QString& output, const QString& work) {
    testing::ProgramFolder folder;
    folder.copyShippedProfiles();
    folder.linkEncoder();
    TForms forms = formsWith(folder, profile);
    TMainForm& main = *forms.MainForm;
    for (const QString& input : inputs)
        main.AddTaskFile(input);
    testing::outputEdit(main)->setText(output);
    UseBenchSettings(main, work);

    JobFigures figures;
    // The event loop is not running from the moment it wakes until it is about to wait again.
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
    double joiningFrom = 0;
    if (const TJob* job = main.findChild<TJob*>())
        QObject::connect(job, &TJob::stageShown, [&](JobStage stage) {
            if (stage == JobStage::Joining)
                joiningFrom = wall.nsecsElapsed() / 1e9;
        });
    AwaitJob(main);
    figures.seconds = wall.nsecsElapsed() / 1e9;
    figures.joiningSeconds = figures.seconds - joiningFrom;
    figures.cpuSeconds = cpuSeconds() - cpuBefore;
    QObject::disconnect(awake);
    QObject::disconnect(blocking);
    for (int i = 0; i < testing::taskList(main)->topLevelItemCount(); ++i)
        figures.statuses << testing::taskList(main)->topLevelItem(i)->text(3);
    return figures;
}

// The same commands, one process after the other, output kept beside the job's; the peak memory of
// the encoder and its ffmpeg in `peakKb`.
double bare(const QString& encoder, const QStringList& inputs, const QString& output, const QString& work,
            const QString& options, long& peakKb) {
    const QString temp = work + QStringLiteral("/bare/");
    QDir().mkpath(temp);
    QElapsedTimer wall;
    wall.start();
    QStringList intermediates;
    for (int i = 0; i < inputs.size(); ++i) {
        intermediates << IntermediatePath(temp, i);
        run(encoder, ConversionCommand(inputs[i], intermediates.last(), options, i, int(inputs.size())).arguments,
            &peakKb);
    }
    run(encoder, JoiningCommand(intermediates, output, options).arguments, &peakKb);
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
QStringList onePassArguments(const QStringList& inputs, const QString& options, const QString& output) {
    const auto value = [&](const char* pattern) {
        return QRegularExpression(QString::fromLatin1(pattern)).match(options).captured(1);
    };
    const QString sampleRate = value("-srate (\\d+)");
    QStringList arguments{"-v", "error", "-nostdin", "-y"};
    QString graph, pads;
    for (int i = 0; i < inputs.size(); ++i) {
        arguments << "-i" << inputs[i];
        graph += fitted(i, FrameOf(options)) +
                 QStringLiteral("[v%1];[%1:a]aresample=%2,aformat=channel_layouts=stereo[a%1];")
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
              << "-c:v" << value("vcodec=([\\w-]+)") << "-b:v"
              << QString::number(kbits <= 16000 ? kbits * 1000 : kbits);
    if (value("vcodec=([\\w-]+)") == QLatin1String("mpeg4"))
        arguments << "-mbd" << value("mbd=(\\d)");
    if (options.contains(QLatin1String("-oac mp3lame")) && options.contains(QLatin1String("vbr=2")))
        arguments << "-c:a"
                  << "libmp3lame"
                  << "-q:a" << value("vbr=2:q=(\\d)");
    else if (options.contains(QLatin1String("-oac lavc")))
        arguments << "-c:a" << value("acodec=(\\w+)") << "-b:a" << value("abitrate=(\\d+)") + QStringLiteral("k");
    else
        qFatal("the one-pass join knows VBR MP3 and lavc sound only: %s", qPrintable(options));
    arguments << "-ac" << value("-channels (\\d+)") << output;
    return arguments;
}

double onePass(const QStringList& inputs, const QString& options, const QString& output, long& peakKb) {
    QElapsedTimer wall;
    wall.start();
    run(QStringLiteral("ffmpeg"), onePassArguments(inputs, options, output), &peakKb);
    return wall.nsecsElapsed() / 1e9;
}

// The SSIM of `output` against the sources fitted into its frame, frame by frame from the start: the
// reference is lossless, so both outputs meet the same.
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

// Bytes a conversion run leaves in the temp folder per minute of 1280x720 input, converted to 1280x720
// for `profile`.
double tempBytesPerMinute(const QString& encoder, const QString& work, const QString& options) {
    const QString input =
        BenchClips(QStringLiteral("job"), {QStringLiteral("mp4 libx264 aac 30 1280x720 -preset veryfast")}, 20).first();
    const QString intermediate = IntermediatePath(work + QLatin1Char('/'), 99);
    run(encoder, ConversionCommand(input, intermediate, options, 0, 1).arguments);
    const double bytes = QFileInfo(intermediate).size();
    QFile::remove(intermediate);
    return bytes / (20.0 / 60);
}

// The option text the job gives the encoder under `profile`, read the way Start reads it.
QString optionText(const char* profile) {
    testing::ProgramFolder folder;
    folder.copyShippedProfiles();
    TForms forms = formsWith(folder, profile);
    return forms.MainForm->BuildEncoderOptions(forms.MainForm->ProfilePath());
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
    const double clipSeconds = arguments.size() > 2 ? arguments[2].toDouble() : 10;

    // Grain that every encoder must spend bits on, as camera clips have.
    const QStringList inputs =
        BenchClips(QStringLiteral("grain"),
                   {QStringLiteral("mp4 libx264 aac 30 1920x1080 -preset veryfast -vf noise=alls=10:allf=t"),
                    QStringLiteral("mp4 libx264 aac 30 1280x720 -preset veryfast -vf noise=alls=10:allf=t"),
                    QStringLiteral("avi mpeg4 libmp3lame 25 640x480 -q:v 3 -vf noise=alls=10:allf=t"),
                    QStringLiteral("mpg mpeg2video mp2 25 720x576 -q:v 3 -vf noise=alls=10:allf=t")},
                   clipSeconds);
    testing::ProgramFolder encoderFolder;
    encoderFolder.linkEncoder();
    const QString encoder = encoderFolder.path(QStringLiteral("kelto.dll"));
    QList<testing::MarkerInput> markers;
    for (const QString& input : inputs)
        markers << testing::InputOf(testing::ReadMarkers(input));

    for (const auto& [profile, goal] : Profiles) {
        const QString options = optionText(profile);
        const QString extension = QString::fromLatin1(profile).contains(QLatin1String("MP4")) ? QStringLiteral(".mp4")
                                                                                              : QStringLiteral(".avi");
        std::printf("job: 4 clips of %.1f s, profile \"%s\", options%s\n", clipSeconds, profile, qPrintable(options));
        std::vector<double> tessaly, plain, single, ratios, bareRatios, joinShares;
        long barePeak = 0, onePassPeak = 0;
        qint64 longestGap = 0;
        QTemporaryDir last;
        for (int r = 0; r < repeats; ++r) {
            QTemporaryDir scratch;
            const QString work = r + 1 == repeats ? last.path() : scratch.path();
            const auto runBoth = [&](double& b, double& o) {
                b = bare(encoder, inputs, work + QStringLiteral("/bare") + extension, work, options, barePeak);
                o = onePass(inputs, options, work + QStringLiteral("/onepass") + extension, onePassPeak);
            };
            // Alternate the order so that a warm cache favours none.
            double b = 0, o = 0;
            if (r % 2)
                runBoth(b, o);
            const JobFigures t = throughTessaly(profile, inputs, work + QStringLiteral("/tessaly") + extension, work);
            if (r % 2 == 0)
                runBoth(b, o);
            if (t.statuses != QStringList(inputs.size(), QStringLiteral("Complete")))
                qFatal("the job did not complete: %s", qPrintable(t.statuses.join(QLatin1Char(','))));
            tessaly.push_back(t.seconds);
            plain.push_back(b);
            single.push_back(o);
            ratios.push_back(t.seconds / o);
            bareRatios.push_back(b / o);
            joinShares.push_back(t.joiningSeconds / t.seconds);
            longestGap = std::max(longestGap, t.longestGapMs);
            std::printf("run %d: Tessaly %.3f s (joining %.3f s, its own CPU %.3f s), bare %.3f s, one pass %.3f s, "
                        "Tessaly / one pass %.3f, longest event-loop gap %lld ms\n",
                        r + 1, t.seconds, t.joiningSeconds, t.cpuSeconds, b, o, t.seconds / o,
                        static_cast<long long>(t.longestGapMs));
            std::fflush(stdout);
        }
        const QString joined = last.filePath(QStringLiteral("tessaly") + extension);
        const double tessalySsim = ssim(joined, inputs, FrameOf(options));
        const double onePassSsim = ssim(last.filePath(QStringLiteral("onepass") + extension), inputs, FrameOf(options));
        const QString verdict = testing::JoinVerdict(testing::ReadMarkers(joined), markers);
        std::printf("content of Tessaly's output: %s\n",
                    verdict.isEmpty() ? "every flash and beep in place" : qPrintable(verdict));
        const double tempRate = tempBytesPerMinute(encoder, last.path(), options);
        std::printf("median: Tessaly %.3f s, bare %.3f s, one pass %.3f s; Tessaly / one pass %.3f (goal %s); joining "
                    "%.1f %% of the job; SSIM %.4f against one pass %.4f; peak memory %.0f MB against %.0f MB\n",
                    median(tessaly), median(plain), median(single), median(ratios), goal, 100 * median(joinShares),
                    tessalySsim, onePassSsim, barePeak / 1024.0, onePassPeak / 1024.0);
        const auto report = [&](const char* what, double value, const char* unit, const char* aim) {
            const QByteArray name = QByteArray(profile).left(QByteArray(profile).indexOf(' ')) + ": " + what;
            BenchReport(name.constData(), value, unit, aim);
        };
        report("job through Tessaly (median)", median(tessaly), "s", "");
        report("one ffmpeg pass, concat filter (median)", median(single), "s", "");
        report("job / one pass (median)", median(ratios), "ratio", goal);
        report("bare commands / one pass (median)", median(bareRatios), "ratio", "");
        report("joining stage's share of the job", 100 * median(joinShares), "%", "");
        report("SSIM of the job's output", tessalySsim, "SSIM", ">= one pass");
        report("SSIM of the one-pass output", onePassSsim, "SSIM", "");
        report("peak memory of the encoder's runs", barePeak / 1024.0, "MB", "");
        report("peak memory of the one pass", onePassPeak / 1024.0, "MB", "");
        report("job output holds every marker", verdict.isEmpty() ? 1 : 0, "yes=1", "1");
        report("temp folder per minute of 1280x720", tempRate / 1e6, "MB/min", "");
        report("longest event-loop stall during a job", static_cast<double>(longestGap), "ms", "< 50");
    }
    return 0;
}
