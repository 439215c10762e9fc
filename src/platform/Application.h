#pragma once

#include <QApplication>

namespace platform {

// The application object: every error that escapes an event handler ends here and is shown by the
// general error handler instead of ending the program. A request to end the program from outside
// (SIGTERM at logout, SIGINT, SIGHUP) arrives as a signal from the event loop, so the program can
// stop its work the way Stop does before it goes.
class TApplication : public QApplication {
    Q_OBJECT

public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

signals:
    void terminationRequested();
};

} // namespace platform
