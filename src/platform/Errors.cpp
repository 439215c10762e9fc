#include "platform/Errors.h"

#include "app/ProgramInfo.h"
#include "platform/Services.h"

#include <QApplication>

namespace platform {

void ShowError(const QString& text) {
    QString shown = text;
    if (!shown.endsWith(QLatin1Char('.')))
        shown += QLatin1Char('.');
    MessageBox(QApplication::activeWindow(), shown, QString::fromLatin1(ProductName), MsgIcon::Error, Ok);
}

void ShowError(const std::exception& error) {
    if (const auto* own = dynamic_cast<const TessalyError*>(&error))
        ShowError(own->text());
    else
        ShowError(QString::fromLocal8Bit(error.what()));
}

} // namespace platform
