// Renders Tessaly's windows as they appear on screen and saves each as a PNG file:
//
//     tessaly_screenshots [output folder] [program folder to take the profiles from]
//
// The windows are the real ones, made by CreateForms in a temporary program folder that holds a
// copy of the shipped profiles, so the profile list is filled as in a fresh installation.

#include "about/About.h"
#include "app/Forms.h"
#include "app/Main.h"
#include "base/Fonts.h"
#include "base/ProgramInfo.h"
#include "platform/Application.h"
#include "platform/Services.h"
#include "prefs/Settings.h"
#include "profiles/OutputSettings.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextStream>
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

} // namespace

int main(int argc, char** argv) {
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

    // Closing writes the preferences into the temporary folder only.
    main->close();
    return ok ? 0 : 1;
}
