/*
 * Shows errors through the message-box service over the active window; own errors keep their
 * QString text, and other exceptions show what() decoded from the local 8-bit encoding.
 */
#include "platform/Errors.h"

#include "platform/Services.h"

#include <QApplication>
#include <QCoreApplication>

namespace platform {

void ShowError(const QString& text) {
    QString shown = text;
    if (!shown.endsWith(QLatin1Char('.')))
        shown += QLatin1Char('.');
    MessageBox(QApplication::activeWindow(), shown, QCoreApplication::applicationName(), MsgIcon::Error, Ok);
}

void ShowError(const std::exception& error) {
    if (const auto* own = dynamic_cast<const TessalyError*>(&error))
        ShowError(own->text());
    else
        ShowError(QString::fromLocal8Bit(error.what()));
}

} // namespace platform
