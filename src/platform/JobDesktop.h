#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

namespace platform {

// What the desktop shows of a job outside Tessaly's window: the total progress on the task bar or
// dock entry, and a notification when the job ends. The program installs the session bus's
// (SessionBusDesktop); tests install a recording stand-in; with none installed nothing is shown.
class JobDesktop {
public:
    virtual ~JobDesktop() = default;
    // The entry's progress from 0 to 100; a negative value clears it.
    virtual void launcherProgress(int percent) = 0;
    // Shows a notification; `clicked` runs when the user clicks it.
    virtual void notify(const QString& summary, const QString& body, std::function<void()> clicked) = 0;
};

// The installed desktop, or one that shows nothing.
JobDesktop& jobDesktop();
// Installs `desktop` (not owned; nullptr for none) and returns the previous one.
JobDesktop* installJobDesktop(JobDesktop* desktop);

// One job as the desktop sees it, from its start to its end, which also clears the progress.
class JobOnDesktop {
public:
    // `output`: the name of the output file, which the notification names.
    JobOnDesktop(QWidget* window, const QString& output);
    ~JobOnDesktop();
    JobOnDesktop(const JobOnDesktop&) = delete;
    JobOnDesktop& operator=(const JobOnDesktop&) = delete;

    // The total progress moved.
    void progress(int percent);
    // The job ended with the message `title`, `text`: the progress is cleared, and while no window of
    // Tessaly is the active one a notification says so; clicking it brings the window forward.
    void ended(const QString& title, const QString& text);

private:
    QPointer<QWidget> m_window;
    QString m_output;
    int m_shown = -1;
};

// `window` shown (not minimised), raised and made the active window.
void BringForward(QWidget* window);

} // namespace platform
