#pragma once

#include <QApplication>

namespace platform {

// The application object: every error that escapes an event handler ends here and is shown by the
// general error handler instead of ending the program.
class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace platform
