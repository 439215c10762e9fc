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
    forms.MainForm->show();
    return app.exec();
}
