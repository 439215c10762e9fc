// Adds a folder of 2,000 small clips through the real main window and compares the time with one
// run of the mediainfo command-line tool over the same files. Then holds a list of 10,000 rows added
// the same way, compares that with probing the files alone, and times moving a selected block up
// and down by one and removing it. Not a test: it only prints figures.
//
//   bench_add_folder [clip-count] [row-count]     (clips are made once into ~/.cache/tessaly-bench/)

#include "BenchReport.h"
#include "app/Forms.h"
#include "app/Main.h"
#include "platform/Application.h"
#include "support/ProgramFolder.h"
#include "support/ScriptedServices.h"
#include "support/Window.h"
#include "tasks/MediaProbe.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTreeWidget>

#include <sys/resource.h>

#include <cstdio>

namespace {
void run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        qFatal("%s failed: %s", qPrintable(program), process.readAll().constData());
}

// The cache folder holding `count` clips, made with ffmpeg the first time: four tiny clips of
// different containers, copied round-robin.
QString clipFolder(int count) {
    const QString cache =
        QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/tessaly-bench");
    const QString folder = cache + QStringLiteral("/clips-%1").arg(count);
    QDir dir(folder);
    if (dir.exists() && static_cast<int>(dir.entryList(QDir::Files).size()) == count)
        return folder;
    dir.removeRecursively();
    QDir().mkpath(folder);
    const QString base = cache + QStringLiteral("/base");
    QDir().mkpath(base);
    const QStringList sources = {"-v",
                                 "error",
                                 "-y",
                                 "-f",
                                 "lavfi",
                                 "-i",
                                 "testsrc=size=64x48:rate=25:duration=0.2",
                                 "-f",
                                 "lavfi",
                                 "-i",
                                 "sine=duration=0.2",
                                 "-shortest"};
    const QList<QStringList> kinds = {{"-c:v", "mpeg4", "-c:a", "libmp3lame", "avi"},
                                      {"-c:v", "mpeg4", "-c:a", "aac", "mp4"},
                                      {"-c:v", "mpeg1video", "-c:a", "mp2", "-f", "mpeg", "mpg"},
                                      {"-c:v", "wmv2", "-c:a", "wmav2", "wmv"}};
    for (const QStringList& kind : kinds)
        run(QStringLiteral("ffmpeg"),
            sources + kind.mid(0, kind.size() - 1) + QStringList{base + QStringLiteral("/clip.") + kind.last()});
    for (int i = 0; i < count; ++i) {
        const QString extension = kinds[i % kinds.size()].last();
        if (!QFile::copy(base + QStringLiteral("/clip.") + extension,
                         folder + QStringLiteral("/clip%1.").arg(i, 5, 10, QLatin1Char('0')) + extension))
            qFatal("cannot copy a clip");
    }
    return folder;
}

long maxResidentKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}
} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::TApplication app(argc, argv);
    testing::ScriptedServices services;
    testing::installScripted(services);

    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 2000;
    const int rows = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 10'000;
    const QString folder = clipFolder(count);
    QStringList files;
    for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name))
        files << folder + QLatin1Char('/') + name;

    testing::ProgramFolder programFolder;
    TForms forms = CreateForms(programFolder.executablePath(), {});
    TMainForm& window = *forms.MainForm;
    const long rssBefore = maxResidentKilobytes();
    QElapsedTimer timer;
    timer.start();
    window.AddTaskFolder(folder);
    const double addSeconds = timer.nsecsElapsed() / 1e9;
    if (testing::taskList(window)->topLevelItemCount() != count || !services.messages.isEmpty())
        qFatal("the folder was not added whole");

    timer.restart();
    run(QStringLiteral("mediainfo"), files);
    const double cliSeconds = timer.nsecsElapsed() / 1e9;

    std::printf("Adding a folder of %d clips through the main window: %.3f s (%.2f ms a file)\n", count, addSeconds,
                addSeconds * 1000 / count);
    std::printf("mediainfo command line, one process over the same files: %.3f s\n", cliSeconds);
    BenchReport("add 2,000-clip folder", addSeconds, "s", "");
    BenchReport("mediainfo CLI over the same files", cliSeconds, "s", "");
    BenchReport("add folder / mediainfo CLI", addSeconds / cliSeconds, "ratio", "about 1");

    // A list of 10,000 rows, added through the window, against probing the same files alone.
    window.tbtnClearClick();
    const QString bigFolder = clipFolder(rows);
    QStringList bigFiles;
    for (const QString& name : QDir(bigFolder).entryList(QDir::Files, QDir::Name))
        bigFiles << bigFolder + QLatin1Char('/') + name;
    timer.restart();
    for (const QString& file : bigFiles)
        if (ProbeMedia(file).Failure != TProbeFailure::None)
            qFatal("a clip could not be probed");
    const double probeSeconds = timer.nsecsElapsed() / 1e9;
    timer.restart();
    window.AddTaskFolder(bigFolder);
    const double holdSeconds = timer.nsecsElapsed() / 1e9;
    QTreeWidget* list = testing::taskList(window);
    if (list->topLevelItemCount() != rows)
        qFatal("the rows were not added whole");
    BenchReport("add 10,000 rows", holdSeconds, "s", "");
    BenchReport("probe the same 10,000 files alone", probeSeconds, "s", "");
    BenchReport("add rows / probe alone", holdSeconds / probeSeconds, "ratio", "<= 1 plus list upkeep");
    BenchReport("peak memory before the lists", rssBefore / 1024.0, "MiB", "");
    BenchReport("peak memory holding 10,000 rows", maxResidentKilobytes() / 1024.0, "MiB", "");

    // Rows 100 to 8,999 selected row by row, the slowest kind of selection; one step up and one down.
    for (int i = 100; i < 9'000; ++i)
        list->topLevelItem(i)->setSelected(true);
    timer.restart();
    window.tbtnUpClick();
    BenchReport("move 8,900 selected rows up by one", timer.nsecsElapsed() / 1e6, "ms", "< 100");
    timer.restart();
    window.tbtnDownClick();
    BenchReport("move them down by one", timer.nsecsElapsed() / 1e6, "ms", "< 100");
    timer.restart();
    window.tbtnRemoveClick();
    BenchReport("remove them", timer.nsecsElapsed() / 1e6, "ms", "");
    return 0;
}
