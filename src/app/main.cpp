#include "app/Main.h"
#include "app/Forms.h"
#include "base/Fonts.h"
#include "base/ProgramInfo.h"
#include "platform/Application.h"
#include "platform/DesktopServices.h"
#include "platform/JobDesktop.h"
#include "platform/SessionBusDesktop.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {
// The answer to --version or --help (the only argument), or nothing: the program starts.
std::string commandLineAnswer(int argc, char** argv) {
    if (argc != 2)
        return {};
    const char* name = std::strrchr(argv[0], '/') ? std::strrchr(argv[0], '/') + 1 : argv[0];
    if (std::strcmp(argv[1], "--version") == 0)
        return std::string(ProductName) + ' ' + DefaultVersionText + '\n';
    if (std::strcmp(argv[1], "--help") == 0)
        return "Usage: " + std::string(name) + " [VIDEO | FOLDER]...\n" + "       " + name + " LIST.tmp\n" +
               "Joins videos of different formats into one. The videos named, and the supported videos\n"
               "of each folder named, are added to the task list; a .tmp file names one path a line.\n\n"
               "  --help     print this help and exit\n"
               "  --version  print the version and exit\n";
    return {};
}
} // namespace

int main(int argc, char** argv) {
    // Answered before the application starts, so that they need no desktop.
    if (const std::string answer = commandLineAnswer(argc, argv); !answer.empty()) {
        std::fputs(answer.c_str(), stdout);
        return 0;
    }
    platform::TApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(ProductName));
    // The menu entry the desktop matches the windows with (on Wayland their app id): task bars show its
    // icon and the job's progress on it.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(DesktopEntryId));
    UseWindowFonts();
    platform::DesktopServices desktop;
    platform::installServices(&desktop);
    platform::SessionBusDesktop sessionBus;
    platform::installJobDesktop(&sessionBus);

    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    TForms forms = CreateForms(QApplication::applicationFilePath(), arguments);
    // The window has closed by then; the program ends even if it could not.
    QObject::connect(&app, &platform::TApplication::terminationRequested, &app, &QApplication::quit,
                     Qt::QueuedConnection);
    forms.MainForm->show();
    return app.exec();
}
