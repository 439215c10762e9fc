#include "app/Main.h"
#include "app/Forms.h"
#include "base/ProgramInfo.h"
#include "platform/Application.h"
#include "platform/DesktopServices.h"

int main(int argc, char** argv) {
    platform::TApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(ProductName));
    platform::DesktopServices desktop;
    platform::installServices(&desktop);

    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    TForms forms = CreateForms(QApplication::applicationFilePath(), arguments);
    // The window has closed by then; the program ends even if it could not.
    QObject::connect(&app, &platform::TApplication::terminationRequested, &app, &QApplication::quit,
                     Qt::QueuedConnection);
    forms.MainForm->show();
    return app.exec();
}
