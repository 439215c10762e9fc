// Adds 300 clips through the real main window's add-files dialog and times when the rows are there
// and when the last row's picture has come, first with an empty picture cache and then, in a new
// window, with the cache full. Not a test: it only prints figures.
//
//   bench_pictures [clip-count] [clip-seconds]    (clips are made once into ~/.cache/tessaly-bench/)

#include "BenchReport.h"
#include "app/Forms.h"
#include "app/Main.h"
#include "platform/Application.h"
#include "support/Clips.h"
#include "support/ProgramFolder.h"
#include "support/ScriptedServices.h"
#include "support/Window.h"
#include "tasks/ClipPictures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <cstdio>

#include <unistd.h>

namespace {
// `count` clips of `seconds` each in the user's cache, made the first time: four kinds a phone, a
// camera and a DVD write (H.264 720p MP4, H.264 1080p MOV, MPEG-4 AVI, MPEG-2 program stream), linked
// round-robin under names of their own. Each name is a clip of its own to the list and its pictures.
QStringList clips(int count, double seconds) {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                           QStringLiteral("/tessaly-bench/pictures-%1-%2s").arg(count).arg(seconds);
    const QString base = folder + QStringLiteral("/base");
    const QString length = QString::number(seconds);
    const QList<QStringList> kinds = {
        {"testsrc2=size=1280x720:rate=30", "-c:v", "libx264", "-pix_fmt", "yuv420p", "mp4"},
        {"testsrc2=size=1920x1080:rate=30", "-c:v", "libx264", "-pix_fmt", "yuv420p", "mov"},
        {"testsrc=size=640x480:rate=25", "-c:v", "mpeg4", "avi"},
        {"smptebars=size=720x576:rate=25,setsar=64/45", "-c:v", "mpeg2video", "-f", "mpeg", "mpg"},
    };
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const QStringList& kind = kinds[i % kinds.size()];
        const QString made = base + QStringLiteral(".") + kind.last();
        if (!QFile::exists(made))
            testing::MakeClip(
                QStringList{"-f", "lavfi", "-i", kind.first(), "-t", length} + kind.mid(1, kind.size() - 2), made);
        paths << folder + QStringLiteral("/clip%1.").arg(i, 4, 10, QLatin1Char('0')) + kind.last();
        if (!QFile::exists(paths.last()) &&
            ::link(QFile::encodeName(made).constData(), QFile::encodeName(paths.last()).constData()) != 0)
            qFatal("cannot link a clip");
    }
    return paths;
}

struct Timing {
    double rowsSeconds = 0;
    double lastPictureSeconds = 0;
};

// A new window over `programFolder`; the files go in through its add-files dialog, as a user adds them.
Timing addClips(const testing::ProgramFolder& programFolder, testing::ScriptedServices& services,
                const QStringList& files) {
    TForms forms = CreateForms(programFolder.executablePath(), {});
    TMainForm& window = *forms.MainForm;
    const TClipPictures* pictures = window.findChild<TClipPictures*>();
    services.chooseFilesNext(files);
    QElapsedTimer timer;
    timer.start();
    window.tbtnAddFileClick();
    Timing timing;
    timing.rowsSeconds = timer.nsecsElapsed() / 1e9;
    if (testing::taskList(window)->topLevelItemCount() != files.size() || !services.messages.isEmpty())
        qFatal("the clips were not added whole");
    if (!QTest::qWaitFor([pictures] { return pictures->Pending() == 0; }, 600 * 1000))
        qFatal("the pictures did not come");
    timing.lastPictureSeconds = timer.nsecsElapsed() / 1e9;
    return timing;
}
} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 300;
    const double seconds = argc > 2 ? QString::fromLocal8Bit(argv[2]).toDouble() : 10;
    // The clips stay in the user's cache from one run to the next; the pictures go to a cache of this
    // run's own, empty at its start.
    const QStringList files = clips(count, seconds);
    QTemporaryDir pictureCache;
    qputenv("XDG_CACHE_HOME", QFile::encodeName(pictureCache.path()));
    platform::TApplication app(argc, argv);
    testing::ScriptedServices services;
    testing::installScripted(services);
    testing::ProgramFolder programFolder;

    const Timing empty = addClips(programFolder, services, files);
    const Timing full = addClips(programFolder, services, files);
    std::printf("Adding %d clips of %g s, pictures made %d at a time:\n", count, seconds, PicturesAtOnce());
    std::printf("  cache empty: rows after %.3f s, last picture after %.3f s\n", empty.rowsSeconds,
                empty.lastPictureSeconds);
    std::printf("  cache full:  rows after %.3f s, last picture after %.3f s\n", full.rowsSeconds,
                full.lastPictureSeconds);
    BenchReport("300 clips, empty cache: rows shown", empty.rowsSeconds, "s", "");
    BenchReport("300 clips, empty cache: last picture", empty.lastPictureSeconds, "s", "");
    BenchReport("300 clips, full cache: rows shown", full.rowsSeconds, "s", "");
    BenchReport("300 clips, full cache: last picture", full.lastPictureSeconds, "s", "= rows shown");
    return 0;
}
