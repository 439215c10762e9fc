// Renders Tessaly's windows as they appear on screen and saves each as a PNG file:
//
//     tessaly_screenshots [output folder] [program folder to take the profiles from]
//
// The windows are the real ones, made by CreateForms in a temporary program folder that holds a
// copy of the shipped profiles, so the profile list is filled as in a fresh installation. The task
// list is shot once more holding clips made with ffmpeg, with their pictures, and with its context
// menu open.

#include "about/About.h"
#include "app/Forms.h"
#include "app/Main.h"
#include "base/Fonts.h"
#include "base/ProgramInfo.h"
#include "platform/Application.h"
#include "platform/Services.h"
#include "prefs/Settings.h"
#include "profiles/OutputSettings.h"
#include "tasks/ClipPictures.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTreeWidget>
#include <QWindow>

#include <cstdio>

namespace {

void report(const QString& text) {
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

// A desktop that answers without asking anyone: no box is shown, no dialog opens, nothing is handed
// to the shell and the computer is never powered off. What would have been shown is reported.
class QuietServices final : public platform::Services {
public:
    platform::MsgButton messageBox(QWidget*, const QString& text, const QString& title, platform::MsgIcon,
                                   platform::MsgButtons buttons) override {
        report(QStringLiteral("message box \"%1\": %2").arg(title, text));
        if (buttons & platform::No)
            return platform::No;
        if (buttons & platform::Cancel)
            return platform::Cancel;
        return platform::Ok;
    }
    QStringList openFileNames(QWidget*, const platform::OpenFilesRequest&) override { return {}; }
    QString saveFileName(QWidget*, const platform::SaveFileRequest&) override { return {}; }
    std::optional<QString> chooseFolder(QWidget*, const QString&, const QString&) override { return std::nullopt; }
    void shellOpen(QWidget*, const QString& target) override { report(QStringLiteral("not opened: ") + target); }
    void powerOff() override { report(QStringLiteral("not powered off")); }
};

// Lets the window system map, lay out and paint `window` before it is grabbed.
bool settle(QWidget* window) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 5000 && !(window->windowHandle() && window->windowHandle()->isExposed()))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const bool exposed = window->windowHandle() && window->windowHandle()->isExposed();
    clock.restart();
    while (clock.elapsed() < 400)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return exposed;
}

// The window as the screen shows it, frame included when a window manager draws one; where the
// platform has no screen contents (offscreen), the widget renders itself.
QPixmap grabWindow(QWidget* window) {
    QScreen* screen = window->screen();
    const QRect frame = window->frameGeometry();
    QPixmap shot;
    if (screen && QGuiApplication::platformName() == QStringLiteral("xcb"))
        shot = screen->grabWindow(0, frame.x() - screen->geometry().x(), frame.y() - screen->geometry().y(),
                                  frame.width(), frame.height());
    return shot.isNull() ? window->grab() : shot;
}

bool save(const QPixmap& shot, const QString& path) {
    if (shot.isNull() || !shot.save(path, "PNG")) {
        report(QStringLiteral("could not write ") + path);
        return false;
    }
    report(QStringLiteral("wrote %1 (%2x%3)").arg(path).arg(shot.width()).arg(shot.height()));
    return true;
}

bool copyProfiles(const QString& from, const QString& to) {
    if (!QDir().mkpath(to))
        return false;
    const QDir source(from);
    for (const QString& name : source.entryList({QStringLiteral("*.bpf")}, QDir::Files)) {
        if (!QFile::copy(source.filePath(name), QDir(to).filePath(name)))
            return false;
    }
    return true;
}

bool writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Shows `dialog` the way its button on the main window does, grabs it with the main window behind
// it, and closes it again.
bool shootDialog(TMainForm* main, QWidget* dialog, void (TMainForm::*open)(), const QString& folder,
                 const QString& name) {
    (main->*open)();
    if (!dialog->isVisible()) {
        report(QStringLiteral("%1 did not open").arg(name));
        return false;
    }
    settle(dialog);
    bool ok = save(grabWindow(dialog), QDir(folder).filePath(name + QStringLiteral(".png")));
    if (QScreen* screen = main->screen()) {
        const QRect both = main->frameGeometry().united(dialog->frameGeometry()).adjusted(-8, -8, 8, 8);
        if (QGuiApplication::platformName() == QStringLiteral("xcb"))
            ok = save(screen->grabWindow(0, both.x(), both.y(), both.width(), both.height()),
                      QDir(folder).filePath(name + QStringLiteral("_over_main.png"))) &&
                 ok;
    }
    dialog->close();
    settle(main);
    return ok;
}

// Clips as a user collects them from a phone and a camera: named by their recording, of several
// shapes, one filmed turned, and one whose frames are damaged. Made with ffmpeg into `folder`.
QStringList makeClips(const QString& folder) {
    struct Clip {
        const char* name;
        const char* source;
        const char* extra;
    };
    // The camera's count passed 9999 between its two clips; both say when they were recorded.
    const Clip clips[] = {
        {"VID_20261201_183011.mp4", "testsrc2=size=1280x720:rate=30",
         "-c:v libx264 -pix_fmt yuv420p -metadata creation_time=2026-12-01T18:30:11Z"},
        {"VID_20261201_183412.mp4", "mandelbrot=size=1280x720:rate=30",
         "-c:v libx264 -pix_fmt yuv420p -metadata creation_time=2026-12-01T18:34:12Z"},
        {"VID_20261201_184501.mp4", "smptehdbars=size=1280x720:rate=30",
         "-c:v libx264 -pix_fmt yuv420p -metadata creation_time=2026-12-01T18:45:01Z"},
        {"MVI_9999.MOV", "life=size=640x480:rate=25:mold=10:ratio=0.5:death_color=#203060:life_color=#f0c040",
         "-c:v mpeg4 -metadata creation_time=2026-12-01T17:55:00Z"},
        {"MVI_0001.MOV", "testsrc=size=640x480:rate=25", "-c:v mpeg4 -metadata creation_time=2026-12-01T18:40:00Z"},
        {"holiday dvd.mpg", "smptebars=size=720x576:rate=25,setsar=64/45", "-c:v mpeg2video -f mpeg"},
        {"damaged.avi", "testsrc=size=320x240:rate=25", "-c:v mpeg4"},
    };
    QStringList paths;
    for (const Clip& clip : clips) {
        const QString path = QDir(folder).filePath(QString::fromLatin1(clip.name));
        QStringList arguments{"-v", "error", "-y", "-f", "lavfi", "-i", QString::fromLatin1(clip.source), "-t", "4"};
        arguments += QString::fromLatin1(clip.extra).split(QLatin1Char(' '));
        if (QProcess::execute(QStringLiteral("ffmpeg"), arguments << path) != 0) {
            report(QStringLiteral("ffmpeg could not make ") + path);
            continue;
        }
        paths << path;
    }
    // The second camera clip was filmed with the camera turned; ffmpeg does not copy the time it was
    // recorded, so it is named again.
    const QString turned = QDir(folder).filePath(QStringLiteral("MVI_0001.MOV"));
    if (paths.contains(turned) && QFile::rename(turned, turned + QStringLiteral(".upright.mov")))
        QProcess::execute(QStringLiteral("ffmpeg"),
                          {"-v", "error", "-y", "-i", turned + QStringLiteral(".upright.mov"), "-c", "copy",
                           "-metadata:s:v:0", "rotate=90", "-metadata", "creation_time=2026-12-01T18:40:00Z", turned});
    // The damaged clip keeps its header, so it is listed, but its frames are zeros.
    QFile damaged(QDir(folder).filePath(QStringLiteral("damaged.avi")));
    if (damaged.open(QIODevice::ReadWrite)) {
        QByteArray bytes = damaged.readAll();
        const qsizetype frames = bytes.indexOf("movi") + 12;
        const qsizetype end = bytes.indexOf("idx1");
        if (frames > 12 && end > frames) {
            bytes.replace(frames, end - frames, QByteArray(end - frames, '\0'));
            damaged.seek(0);
            damaged.write(bytes);
        }
    }
    return paths;
}

// Lets the event loop run until the list's pictures are all made or have failed.
bool awaitPictures(TMainForm* main) {
    const TClipPictures* pictures = main->findChild<TClipPictures*>();
    QElapsedTimer clock;
    clock.start();
    while (pictures && pictures->Pending() > 0 && clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return pictures && pictures->Pending() == 0;
}

} // namespace

int main(int argc, char** argv) {
    // The clips' pictures are cached in a folder of this run's own, not in the user's cache.
    QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    platform::TApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(ProductName));
    UseWindowFonts();
    QuietServices quiet;
    platform::installServices(&quiet);

    const QStringList args = QApplication::arguments();
    const QString outFolder = QDir(args.value(1, QStringLiteral("screenshots"))).absolutePath();
    const QString shippedFolder = args.value(2, QString::fromUtf8(TESSALY_PROGRAM_DIR));
    if (!QDir().mkpath(outFolder)) {
        report(QStringLiteral("cannot create ") + outFolder);
        return 1;
    }

    QTemporaryDir temp;
    const QString programFolder = temp.path() + QStringLiteral("/Tessaly");
    if (!temp.isValid() || !copyProfiles(QDir(shippedFolder).filePath(QString::fromLatin1(ProfilesFolderName)),
                                         QDir(programFolder).filePath(QString::fromLatin1(ProfilesFolderName)))) {
        report(QStringLiteral("cannot lay out a program folder with the profiles of ") + shippedFolder);
        return 1;
    }
    // A first start of a user who keeps videos in the usual place.
    const QString output = QDir::home().filePath(QStringLiteral("Videos/Joined video.mp4"));
    if (!writeFile(QDir(programFolder).filePath(QString::fromLatin1(PreferencesFileName)),
                   "[Main]\nProfile=0\nOutput File=" + output.toUtf8() + "\n")) {
        report(QStringLiteral("cannot write the preferences"));
        return 1;
    }

    TForms forms = CreateForms(QDir(programFolder).filePath(QStringLiteral("Tessaly")), {});
    TMainForm* main = forms.MainForm.get();
    main->show();
    if (!settle(main))
        report(QStringLiteral("the main window was not exposed; grabbing its own rendering"));
    bool ok = save(grabWindow(main), QDir(outFolder).filePath(QStringLiteral("main.png")));

    ok = shootDialog(main, forms.AboutForm.get(), &TMainForm::tbtnAboutClick, outFolder, QStringLiteral("about")) && ok;
    ok = shootDialog(main, forms.opSettingForm.get(), &TMainForm::bbtnSettingClick, outFolder,
                     QStringLiteral("output_settings")) &&
         ok;
    ok = shootDialog(main, forms.SettingForm.get(), &TMainForm::tbtnSettingClick, outFolder,
                     QStringLiteral("settings")) &&
         ok;
    // The Output Settings dialog once per shipped profile, to see that every caption fits.
    auto* profiles = main->findChild<QComboBox*>(QStringLiteral("cmbProfile"));
    for (int p = 0; p < profiles->count(); ++p) {
        profiles->setCurrentIndex(p);
        main->cmbProfileChange();
        ok = shootDialog(main, forms.opSettingForm.get(), &TMainForm::bbtnSettingClick, outFolder,
                         QStringLiteral("output_settings_profile_%1").arg(p)) &&
             ok;
    }

    // The task list with clips and their pictures, and its context menu.
    const QString clipFolder = temp.path() + QStringLiteral("/Videos");
    QDir().mkpath(clipFolder);
    for (const QString& clip : makeClips(clipFolder))
        main->AddTaskFile(clip);
    if (!awaitPictures(main)) {
        report(QStringLiteral("the pictures were not made"));
        ok = false;
    }
    settle(main);
    ok = save(grabWindow(main), QDir(outFolder).filePath(QStringLiteral("main_with_clips.png"))) && ok;
    auto* list = main->findChild<QTreeWidget*>(QStringLiteral("ltvTask"));
    auto* menu = main->findChild<QMenu*>(QStringLiteral("ppmTask"));
    main->ppmTaskPopup();
    menu->popup(list->viewport()->mapToGlobal(QPoint(200, 120)));
    settle(menu);
    if (QScreen* screen = main->screen(); screen && QGuiApplication::platformName() == QStringLiteral("xcb")) {
        const QRect both = main->frameGeometry().united(menu->geometry()).adjusted(-8, -8, 8, 8);
        ok = save(screen->grabWindow(0, both.x(), both.y(), both.width(), both.height()),
                  QDir(outFolder).filePath(QStringLiteral("main_sort_menu.png"))) &&
             ok;
    }
    menu->hide();
    main->SortbyRecordingTime1Click();
    settle(main);
    ok = save(grabWindow(main), QDir(outFolder).filePath(QStringLiteral("main_sorted_by_time.png"))) && ok;

    // Closing writes the preferences into the temporary folder only.
    main->close();
    return ok ? 0 : 1;
}
