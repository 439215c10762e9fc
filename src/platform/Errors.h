#pragma once

#include <QString>

#include <stdexcept>

namespace platform {

// An error that no operation handles itself; the general error handler shows its text.
class TessalyError : public std::runtime_error {
public:
    explicit TessalyError(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString& text() const { return m_text; }

private:
    QString m_text;
};

// The general error handler: the error's text, with a full stop added when it has none, in a box
// titled with the product name, with the error icon and an OK button.
void ShowError(const QString& text);
void ShowError(const std::exception& error);

} // namespace platform
