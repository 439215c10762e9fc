#include "platform/JobDesktop.h"

#include <QApplication>

namespace platform {

namespace {
class NoDesktop final : public JobDesktop {
public:
    void launcherProgress(int) override {}
    void notify(const QString&, const QString&, std::function<void()>) override {}
};

NoDesktop g_none;
JobDesktop* g_desktop = &g_none;
} // namespace

JobDesktop& jobDesktop() {
    return *g_desktop;
}

JobDesktop* installJobDesktop(JobDesktop* desktop) {
    JobDesktop* previous = g_desktop == &g_none ? nullptr : g_desktop;
    g_desktop = desktop ? desktop : &g_none;
    return previous;
}

JobOnDesktop::JobOnDesktop(QWidget* window, const QString& output) : m_window(window), m_output(output) {}

JobOnDesktop::~JobOnDesktop() {
    progress(-1);
}

void JobOnDesktop::progress(int percent) {
    // The bars repeat their value with every chunk of the encoder; the desktop hears only changes.
    if (percent < 0 ? m_shown < 0 : percent == m_shown)
        return;
    m_shown = percent < 0 ? -1 : percent;
    jobDesktop().launcherProgress(m_shown);
}

void JobOnDesktop::ended(const QString& title, const QString& text) {
    progress(-1);
    // A Tessaly window in front (the About dialog counts) shows the end itself.
    if (!m_window || QApplication::activeWindow())
        return;
    jobDesktop().notify(title + QStringLiteral(": ") + m_output, text, [window = m_window] {
        if (window)
            BringForward(window);
    });
}

void BringForward(QWidget* window) {
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace platform
