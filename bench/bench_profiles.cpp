// Every shipped profile at its preselected choices, one job each through the real main window's
// Start, from the same two 1280x720 clips in one run. Prints per profile the job's wall time, the
// output's size per minute of video, and its SSIM against the sources (ffmpeg's ssim filter, at the
// sources' size, on the picture inside any black bars). Not a test: only figures.
//
//   bench_profiles [clip-seconds]   (clips are made once into ~/.cache/tessaly-bench/)

#include "BenchReport.h"
#include "app/Forms.h"
#include "app/Main.h"
#include "platform/Application.h"
#include "prefs/Settings.h"
#include "profiles/OutputSettings.h"
#include "support/ProgramFolder.h"
#include "support/ScriptedServices.h"
#include "support/Window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <cstdio>

namespace {
constexpr int SourceWidth = 1280;
constexpr int SourceHeight = 720;
// The sources' frame rate, which is also the rate of every intermediate and so of every output.
constexpr int SourceRate = 30;

QByteArray run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        qFatal("%s failed: %s", qPrintable(program), process.readAll().right(800).constData());
    return process.readAll();
}

// Two 1280x720 clips at 30 frames per second with fine detail and motion, made with ffmpeg once.
QStringList clips(double seconds) {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                           QStringLiteral("/tessaly-bench/profiles-%1s").arg(seconds);
    QDir().mkpath(folder);
    const QStringList sources = {QStringLiteral("testsrc2=size=1280x720:rate=%1").arg(SourceRate),
                                 QStringLiteral("mandelbrot=size=1280x720:rate=%1").arg(SourceRate)};
    QStringList paths;
    for (int i = 0; i < sources.size(); ++i) {
        // MP4 keeps exact frame times, so the SSIM below can pair frames by time.
        const QString path = folder + QStringLiteral("/source%1.mp4").arg(i);
        if (!QFileInfo::exists(path))
            run(QStringLiteral("ffmpeg"), {"-v",
                                           "error",
                                           "-y",
                                           "-f",
                                           "lavfi",
                                           "-i",
                                           sources[i],
                                           "-f",
                                           "lavfi",
                                           "-i",
                                           QStringLiteral("sine=frequency=%1:sample_rate=48000").arg(440 + 220 * i),
                                           "-t",
                                           QString::number(seconds),
                                           "-c:v",
                                           "libx264",
                                           "-qp",
                                           "0",
                                           "-preset",
                                           "ultrafast",
                                           "-pix_fmt",
                                           "yuv420p",
                                           "-c:a",
                                           "aac",
                                           path});
        paths << path;
    }
    return paths;
}

struct Row {
    QString profile;
    QString size;
    double seconds = 0;
    double megabytesPerMinute = 0;
    double ssim = 0;
};

// The picture inside a frame of `width` x `height` when the 16:9 sources are fitted into it the way
// the conversion fits them: even sides, centred on even offsets.
QString pictureCrop(int width, int height) {
    const bool wider = width * SourceHeight > height * SourceWidth;
    const int w = wider ? 2 * qRound(height * SourceWidth / (2.0 * SourceHeight)) : width;
    const int h = wider ? height : 2 * qRound(width * SourceHeight / (2.0 * SourceWidth));
    return QStringLiteral("crop=%1:%2:%3:%4").arg(w).arg(h).arg((width - w) / 2 & ~1).arg((height - h) / 2 & ~1);
}

// SSIM of `output` against the sources joined, at the sources' size: the output's picture, without
// any black bars, is scaled back to 1280x720, so a smaller frame size counts as the detail it loses.
double ssim(const QString& output, const QStringList& sources, const QString& size) {
    const QStringList wh = size.split(QLatin1Char(':'));
    // Frames are paired by time, as a player shows them.
    const QString graph = QStringLiteral("[1:v][2:v]concat=n=2:v=1:a=0,format=yuv420p[ref];[0:v]%1,scale=%2:%3,"
                                         "setsar=1,format=yuv420p[out];[out][ref]ssim")
                              .arg(pictureCrop(wh.value(0).toInt(), wh.value(1).toInt()))
                              .arg(SourceWidth)
                              .arg(SourceHeight);
    const QString text =
        QString::fromUtf8(run(QStringLiteral("ffmpeg"), {"-nostats", "-i", output, "-i", sources[0], "-i", sources[1],
                                                         "-filter_complex", graph, "-f", "null", "-"}));
    const QRegularExpressionMatch all = QRegularExpression(QStringLiteral("SSIM .* All:([0-9.]+)")).match(text);
    return all.hasMatch() ? all.captured(1).toDouble() : 0;
}

double durationSeconds(const QString& path) {
    return QString::fromUtf8(run(QStringLiteral("ffprobe"), {"-v", "error", "-show_entries", "format=duration", "-of",
                                                             "default=noprint_wrappers=1:nokey=1", path}))
        .trimmed()
        .toDouble();
}

// One job with `profile` at its preselected choices through Start.
Row throughTessaly(int profile, const QStringList& inputs, const QString& work) {
    testing::ProgramFolder folder;
    folder.copyShippedProfiles();
    folder.linkEncoder();
    TForms forms = CreateForms(folder.executablePath(), {});
    TMainForm& main = *forms.MainForm;
    main.show();
    testing::profileBox(main)->setCurrentIndex(profile);
    main.cmbProfileChange();
    for (const QString& input : inputs)
        main.AddTaskFile(input);
    const QString output = work + QStringLiteral("/joined") + forms.opSettingForm->OutputExtension;
    testing::outputEdit(main)->setText(output);
    UseBenchSettings(main, work);

    Row row{testing::profileBox(main)->currentText(), FrameOf(main.BuildEncoderOptions(main.ProfilePath()))};
    QElapsedTimer wall;
    wall.start();
    main.tbtnStartClick();
    AwaitJob(main);
    row.seconds = wall.nsecsElapsed() / 1e9;
    for (int i = 0; i < testing::taskList(main)->topLevelItemCount(); ++i)
        if (testing::taskList(main)->topLevelItem(i)->text(3) != QStringLiteral("Complete"))
            qFatal("%s: the job did not complete", qPrintable(row.profile));
    row.megabytesPerMinute = QFileInfo(output).size() / 1e6 / (durationSeconds(output) / 60);
    row.ssim = ssim(output, inputs, row.size);
    return row;
}
} // namespace

int main(int argc, char** argv) {
    platform::TApplication app(argc, argv);
    testing::ScriptedServices services;
    testing::installScripted(services);
    const QStringList arguments = QCoreApplication::arguments();
    const double clipSeconds = arguments.size() > 1 ? arguments[1].toDouble() : 10;
    const QStringList inputs = clips(clipSeconds);

    testing::ProgramFolder listing;
    listing.copyShippedProfiles();
    const int profiles = testing::profileBox(*CreateForms(listing.executablePath(), {}).MainForm)->count();

    std::printf("profiles: 2 clips of %.1f s at %dx%d, %d fps\n", clipSeconds, SourceWidth, SourceHeight, SourceRate);
    std::printf("%-42s %-10s %9s %9s %7s\n", "Profile", "Size", "Job s", "MB/min", "SSIM");
    for (int p = 0; p < profiles; ++p) {
        QTemporaryDir work;
        const Row row = throughTessaly(p, inputs, work.path());
        std::printf("%-42s %-10s %9.2f %9.2f %7.4f\n", qPrintable(row.profile), qPrintable(row.size), row.seconds,
                    row.megabytesPerMinute, row.ssim);
        std::fflush(stdout);
        const QByteArray name = row.profile.toUtf8();
        BenchReport((name + ": job wall time").constData(), row.seconds, "s", "");
        BenchReport((name + ": output per minute").constData(), row.megabytesPerMinute, "MB/min", "");
        BenchReport((name + ": SSIM against the sources").constData(), row.ssim, "SSIM", "");
    }
    return 0;
}
