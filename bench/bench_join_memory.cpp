// The encoder's memory against the number of rows: one marker clip of 1 s is converted once into an
// intermediate, which is then joined as 10, 100 and 300 rows (hard links, each a file of its own) with a
// shipped profile's options. For each count: the peak of kelto and its ffmpeg together (their resident
// memory summed, sampled every 10 ms), the peak of the largest one of them (from the kernel), the wall
// time and the output's length against the rows' seconds; then the ratio of the largest count's peak to
// the smallest's. Not a test: only figures.
//
//   bench_join_memory [--encoder=PATH] [rows...]   (default: the built kelto; 10 100 300)

#include "BenchReport.h"
#include "app/Forms.h"
#include "app/Main.h"
#include "job/EncoderCommand.h"
#include "platform/Application.h"
#include "support/ContentCheck.h"
#include "support/ProgramFolder.h"
#include "support/ScriptedServices.h"
#include "support/Window.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <thread>

namespace {
const char* const Profile = "AVI MPEG-4 (general use)";

// Resident kilobytes of `pid` and of every process whose parent it is.
long treeKilobytes(pid_t pid) {
    long total = 0;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile status(QStringLiteral("/proc/%1/status").arg(entry));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        long rss = 0;
        bool inTree = entry.toLong() == pid;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("PPid:") && line.mid(5).trimmed().toLong() == pid)
                inTree = true;
            else if (line.startsWith("VmRSS:"))
                rss = line.mid(6).trimmed().split(' ').value(0).toLong();
        }
        if (inTree)
            total += rss;
    }
    return total;
}

struct Run {
    long peakTogetherKb = 0;
    long peakLargestKb = 0;
    double seconds = 0;
    int status = -1;
};

// Runs `program` with `arguments`, sampling its tree's memory until it ends.
Run measure(const QString& program, const QStringList& arguments) {
    QElapsedTimer wall;
    wall.start();
    const pid_t pid = SpawnQuiet(program, arguments, false);
    Run run;
    rusage usage{};
    int status = 0;
    while (wait4(pid, &status, WNOHANG, &usage) == 0) {
        run.peakTogetherKb = std::max(run.peakTogetherKb, treeKilobytes(pid));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    run.seconds = wall.nsecsElapsed() / 1e9;
    // The kernel's peak for a child that waited for its own children is the largest of them all.
    run.peakLargestKb = usage.ru_maxrss;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

double videoSeconds(const QString& path) {
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"), {"-v", "error", "-select_streams", "v:0", "-count_packets", "-show_entries",
                                            "stream=nb_read_packets,r_frame_rate", "-of", "csv=p=0", path});
    probe.waitForFinished(-1);
    const QStringList fields = QString::fromUtf8(probe.readAll()).trimmed().split(QLatin1Char(','));
    const QStringList rate = fields.value(0).split(QLatin1Char('/'));
    return fields.value(1).toDouble() * rate.value(1).toDouble() / rate.value(0).toDouble();
}
} // namespace

int main(int argc, char** argv) {
    platform::TApplication app(argc, argv);
    testing::ScriptedServices services;
    testing::installScripted(services);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    testing::ProgramFolder encoderFolder;
    encoderFolder.linkEncoder();
    QString encoder = encoderFolder.path(QStringLiteral("kelto.dll"));
    if (!arguments.isEmpty() && arguments.first().startsWith(QLatin1String("--encoder=")))
        encoder = arguments.takeFirst().mid(10);
    QList<int> counts;
    for (const QString& argument : arguments)
        counts << argument.toInt();
    if (counts.isEmpty())
        counts = {10, 100, 300};

    testing::ProgramFolder folder;
    folder.copyShippedProfiles();
    TForms forms = CreateForms(folder.executablePath(), {});
    TMainForm& main = *forms.MainForm;
    testing::profileBox(main)->setCurrentIndex(testing::profileBox(main)->findText(QString::fromLatin1(Profile)));
    main.cmbProfileChange();
    const QString options = main.BuildEncoderOptions(main.ProfilePath());
    const QString size = FrameOf(options);

    QTemporaryDir work;
    const QString clip = work.filePath(QStringLiteral("clip.mp4"));
    const QString error =
        testing::MakeMarkerClip(testing::MarkerClipOf(QStringLiteral("mpeg4 aac 25 320x240 seconds=1")), clip);
    if (!error.isEmpty())
        qFatal("%s", qPrintable(error));
    const QString first = IntermediatePath(work.path() + QLatin1Char('/'), 0);
    if (measure(encoder, ConversionCommand(clip, first, options, 0, 1).arguments).status != 0)
        qFatal("the conversion failed");
    std::printf("encoder %s; rows of one 1 s clip, profile \"%s\" at %s\n", qPrintable(encoder), Profile,
                qPrintable(size));

    QList<Run> runs;
    for (const int count : counts) {
        QStringList intermediates{first};
        for (int i = 1; i < count; ++i) {
            intermediates << IntermediatePath(work.path() + QLatin1Char('/'), i);
            if (!QFileInfo::exists(intermediates.last()) &&
                ::link(first.toLocal8Bit().constData(), intermediates.last().toLocal8Bit().constData()) != 0)
                qFatal("cannot link %s", qPrintable(intermediates.last()));
        }
        const QString output = work.filePath(QStringLiteral("joined-%1.avi").arg(count));
        const Run run = measure(encoder, JoiningCommand(intermediates, output, options).arguments);
        if (run.status != 0)
            qFatal("the join of %d rows failed", count);
        const double length = videoSeconds(output);
        std::printf("%4d rows: kelto and ffmpeg together %.1f MB at most, the largest alone %.1f MB; %.2f s; output "
                    "%.3f s of picture for %d s of rows\n",
                    count, run.peakTogetherKb / 1024.0, run.peakLargestKb / 1024.0, run.seconds, length, count);
        std::fflush(stdout);
        const QByteArray label = QByteArray::number(count) + " rows";
        BenchReport(label + ": encoder peak memory, kelto + ffmpeg", run.peakTogetherKb / 1024.0, "MB", "flat");
        BenchReport(label + ": output picture length - rows' seconds", length - count, "s", "0");
        runs << run;
        QFile::remove(output);
    }
    const double ratio = double(runs.last().peakTogetherKb) / runs.first().peakTogetherKb;
    std::printf("peak memory at %d rows / at %d rows: %.2f\n", counts.last(), counts.first(), ratio);
    BenchReport("encoder peak memory, most rows / fewest", ratio, "ratio", "<= 1.2");
    return 0;
}
