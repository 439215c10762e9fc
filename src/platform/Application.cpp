/*
 * Sends exceptions that escape event delivery to the general error box instead of ending the
 * program, and turns SIGTERM, SIGINT and SIGHUP into the terminationRequested signal through a
 * pipe: the handler writes one byte, and a notifier on the read end drains it inside the event
 * loop.
 */
#include "platform/Application.h"

#include "platform/Errors.h"

#include <QSocketNotifier>

#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {
// A signal handler may do next to nothing: it writes one byte that wakes the event loop.
int g_wake[2] = {-1, -1};

void wake(int) {
    const char byte = 1;
    (void)!::write(g_wake[1], &byte, 1);
}
} // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // Only the first instance creates the pipe; if pipe2 fails, no handlers are installed and the
    // signals keep whatever action they had.
    if (g_wake[0] >= 0 || ::pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_wake[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        while (::read(g_wake[0], bytes, sizeof bytes) > 0) {
        }
        emit terminationRequested();
    });
    struct sigaction action = {};
    action.sa_handler = wake;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ShowError(error);
    }
    return false;
}

} // namespace platform
