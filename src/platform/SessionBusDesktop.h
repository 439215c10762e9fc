#pragma once

#include "platform/JobDesktop.h"

#include <QDBusConnection>
#include <QHash>
#include <QObject>

namespace platform {

// The desktop of the session bus: the progress goes out as the com.canonical.Unity.LauncherEntry
// signal, which task bars and docks read for the program's menu entry (the application's desktop file
// name + ".desktop"), and notifications go to
// org.freedesktop.Notifications. Where there is no session bus or no notification service, nothing
// is shown and nothing is said.
class SessionBusDesktop final : public QObject, public JobDesktop {
    Q_OBJECT

public:
    explicit SessionBusDesktop(const QDBusConnection& bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    void launcherProgress(int percent) override;
    void notify(const QString& summary, const QString& body, std::function<void()> clicked) override;

private slots:
    void actionInvoked(uint id, const QString& action);
    void notificationClosed(uint id, uint reason);

private:
    QDBusConnection m_bus;
    // What a click on each notification still shown does, by the service's id for it.
    QHash<uint, std::function<void()>> m_clicks;
};

} // namespace platform
