// Joining without re-encoding: four 1920x1080 marker clips of one form (H.264 High, AAC), 20 s each,
// through the main window's Start under the MP4 copying profile, against the first re-encoding
// profile of the list on the same clips and against one `ffmpeg -f concat -c copy` on them (sound
// copied, and sound encoded once as the job does); the encoder's peak memory over the job's runs; the
// copying job on four 1-second clips, which is what it costs whatever the clips' length; and all of it
// again with the third clip of another form (MPEG-4 640x480 at 25 fps in AVI). Not a test: only
// figures.
//
//   bench_copy_join [repeats] [clip-seconds]   (clips are made once into ~/.cache/tessaly-bench/)

#include "BenchReport.h"
#include "app/Forms.h"
#include "app/Main.h"
#include "job/EncoderCommand.h"
#include "platform/Application.h"
#include "prefs/Settings.h"
#include "support/ContentCheck.h"
#include "support/ProgramFolder.h"
#include "support/ScriptedServices.h"
#include "support/Window.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
const QString CopyProfile = QStringLiteral("Original quality MP4 (no re-encoding)");
const QString OneForm = QStringLiteral("mp4 libx264 aac 30 1920x1080 -profile:v high -preset veryfast");
const QString OtherForm = QStringLiteral("avi mpeg4 libmp3lame 25 640x480");

// The wall time of a whole job through Start under `profile`, until its end is shown.
double job(const QString& profile, const QStringList& inputs, const QString& output) {
    testing::Window w(testing::Window::Real);
    QComboBox* profiles = testing::profileBox(*w.main);
    profiles->setCurrentIndex(profiles->findText(profile));
    w.main->cmbProfileChange();
    for (const QString& input : inputs)
        w.main->AddTaskFile(input);
    w.output()->setText(output);
    w.policy(testing::Policy::Overwrite);
    QElapsedTimer wall;
    wall.start();
    w.main->tbtnStartClick();
    AwaitJob(*w.main);
    const double seconds = wall.nsecsElapsed() / 1e9;
    if (w.statuses() != QStringList(inputs.size(), StatusComplete))
        qFatal("the job under %s did not complete: %s", qPrintable(profile), qPrintable(w.statuses().join(',')));
    testing::scripted().reset();
    return seconds;
}

// Runs `program` and returns its wall time; `peakKb` takes the largest resident memory of it and its
// children (the kernel's figure for a process that waited for its own).
double run(const QString& program, const QStringList& arguments, long* peakKb = nullptr) {
    QElapsedTimer wall;
    wall.start();
    const pid_t pid = SpawnQuiet(program, arguments, true);
    rusage usage{};
    int status = 0;
    wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        qFatal("%s failed", qPrintable(program));
    if (peakKb)
        *peakKb = std::max(*peakKb, usage.ru_maxrss);
    return wall.nsecsElapsed() / 1e9;
}

// The job's encoder commands run bare, one after the other: the encoder's peak memory.
long encoderPeakKb(const QString& encoder, const QStringList& inputs, const QString& work) {
    long peak = 0;
    QStringList intermediates;
    for (int i = 0; i < inputs.size(); ++i) {
        intermediates << IntermediatePath(work + QLatin1Char('/'), i);
        run(encoder,
            CopyConversionCommand(inputs[i], intermediates.last(), inputs.first(),
                                  QStringLiteral(" -ovc copy -oac copy"))
                .arguments,
            &peak);
    }
    QStringList titles;
    for (const QString& input : inputs)
        titles << ChapterTitle(input);
    run(encoder,
        JoiningCommand(intermediates, work + QStringLiteral("/bare.mp4"), QStringLiteral(" -ovc copy -oac copy"),
                       titles)
            .arguments,
        &peak);
    for (const QString& path : intermediates + QStringList{work + QStringLiteral("/bare.mp4")})
        QFile::remove(path);
    return peak;
}

// One ffmpeg joining the clips with its concat reader, the pictures copied; the sound copied as well,
// or (`soundOnce`) encoded once as the copying job does.
double concatCopy(const QStringList& inputs, const QString& work, bool soundOnce) {
    const QString list = work + QStringLiteral("/list.txt");
    QFile file(list);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(list));
    for (const QString& input : inputs)
        file.write("file '" + input.toUtf8() + "'\n");
    file.close();
    return run(QStringLiteral("ffmpeg"),
               QStringList{"-v", "error", "-nostdin", "-y", "-f", "concat", "-safe", "0", "-i", list, "-c", "copy"} +
                   (soundOnce ? QStringList{"-c:a", "aac", "-b:a", "192k"} : QStringList()) +
                   QStringList{work + QStringLiteral("/concat.mp4")});
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void measure(const char* name, const QStringList& inputs, const QStringList& tiny, int repeats, bool reencode) {
    testing::ProgramFolder encoderFolder;
    encoderFolder.linkEncoder();
    const QString encoder = encoderFolder.path(QStringLiteral("kelto.dll"));
    QTemporaryDir work;
    std::vector<double> copying, concat, concatSound, fixed;
    for (int r = 0; r < repeats; ++r) {
        copying.push_back(job(CopyProfile, inputs, work.filePath(QStringLiteral("copy.mp4"))));
        concat.push_back(concatCopy(inputs, work.path(), false));
        concatSound.push_back(concatCopy(inputs, work.path(), true));
        fixed.push_back(job(CopyProfile, tiny, work.filePath(QStringLiteral("tiny.mp4"))));
    }
    const double copy = median(copying);
    const double bare = median(concat);
    const double bareSound = median(concatSound);
    const double startUp = median(fixed);
    std::printf("%s: copying job %.3f s, ffmpeg concat -c copy %.3f s (sound encoded once %.3f s), copying job on "
                "1-second clips %.3f s\n",
                name, copy, bare, bareSound, startUp);
    const QString prefix = QString::fromLatin1(name);
    BenchReport(qPrintable(prefix + ": copying job"), copy, "s", "");
    BenchReport(qPrintable(prefix + ": ffmpeg concat -c copy"), bare, "s", "");
    BenchReport(qPrintable(prefix + ": ffmpeg concat, sound encoded once"), bareSound, "s", "");
    BenchReport(qPrintable(prefix + ": copying job on 1 s clips (start-up)"), startUp, "s", "");
    BenchReport(qPrintable(prefix + ": (copying job - start-up) / concat"), (copy - startUp) / bare, "x", "<= 2");
    BenchReport(qPrintable(prefix + ": (copying job - start-up) / concat, sound once"), (copy - startUp) / bareSound,
                "x", "<= 2");
    BenchReport(qPrintable(prefix + ": encoder peak memory"), encoderPeakKb(encoder, inputs, work.path()) / 1024.0,
                "MiB", "");
    if (reencode) {
        const testing::Window w(testing::Window::Real);
        const QString first = testing::profileBox(*w.main)->itemText(0);
        const double seconds = job(first, inputs, work.filePath(QStringLiteral("reencoded.mp4")));
        std::printf("%s: re-encoding job (%s) %.3f s\n", name, qPrintable(first), seconds);
        BenchReport(qPrintable(prefix + ": re-encoding job (" + first + ")"), seconds, "s", "");
        BenchReport(qPrintable(prefix + ": re-encoding / copying"), seconds / copy, "x", ">= 50");
    }
}
} // namespace

int main(int argc, char** argv) {
    platform::TApplication app(argc, argv);
    testing::ScriptedServices services;
    testing::installScripted(services);
    const QStringList arguments = QCoreApplication::arguments();
    const int repeats = arguments.size() > 1 ? arguments[1].toInt() : 3;
    const double seconds = arguments.size() > 2 ? arguments[2].toDouble() : 20;
    const QStringList oneForm = BenchClips(QStringLiteral("copy"), QStringList(4, OneForm), seconds);
    const QStringList tiny = BenchClips(QStringLiteral("copy"), QStringList(4, OneForm), 1);
    QStringList mixed = oneForm;
    mixed[2] = BenchClips(QStringLiteral("copy"), {OtherForm}, seconds).first();
    QStringList tinyMixed = tiny;
    tinyMixed[2] = BenchClips(QStringLiteral("copy"), {OtherForm}, 1).first();
    measure("one form", oneForm, tiny, repeats, true);
    measure("one clip of another form", mixed, tinyMixed, repeats, true);
    return 0;
}
