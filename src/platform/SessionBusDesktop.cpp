/*
 * Implements the job-desktop hooks over D-Bus. Progress goes out as a launcher-entry Update
 * signal. Notifications are sent to the notification service without waiting, and the id in its
 * reply is stored with the click callback. The ActionInvoked and NotificationClosed signals,
 * subscribed in the constructor, run those callbacks and drop them. Nothing is sent while the bus
 * is not connected.
 */
#include "platform/SessionBusDesktop.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>

namespace platform {

namespace {
const QString NotificationsService = QStringLiteral("org.freedesktop.Notifications");
const QString NotificationsPath = QStringLiteral("/org/freedesktop/Notifications");
// The action every notification server runs when the notification itself is clicked.
const QString DefaultAction = QStringLiteral("default");
} // namespace

SessionBusDesktop::SessionBusDesktop(const QDBusConnection& bus, QObject* parent) : QObject(parent), m_bus(bus) {
    // Without a connection no subscriptions are made; the other methods return early too.
    if (!m_bus.isConnected())
        return;
    m_bus.connect(NotificationsService, NotificationsPath, NotificationsService, QStringLiteral("ActionInvoked"), this,
                  SLOT(actionInvoked(uint, QString)));
    m_bus.connect(NotificationsService, NotificationsPath, NotificationsService, QStringLiteral("NotificationClosed"),
                  this, SLOT(notificationClosed(uint, uint)));
}

void SessionBusDesktop::launcherProgress(int percent) {
    if (!m_bus.isConnected())
        return;
    QDBusMessage update =
        QDBusMessage::createSignal(QStringLiteral("/com/canonical/unity/launcherentry/tessaly"),
                                   QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"));
    // The percentage is sent as a fraction, so 45 becomes 0.45 with progress-visible true; a
    // negative value only hides the bar.
    const QVariantMap properties = percent < 0 ? QVariantMap{{QStringLiteral("progress-visible"), false}}
                                               : QVariantMap{{QStringLiteral("progress"), percent / 100.0},
                                                             {QStringLiteral("progress-visible"), true}};
    update << QStringLiteral("application://%1.desktop").arg(QGuiApplication::desktopFileName()) << properties;
    m_bus.send(update);
}

void SessionBusDesktop::notify(const QString& summary, const QString& body, std::function<void()> clicked) {
    if (!m_bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(NotificationsService, NotificationsPath, NotificationsService,
                                                       QStringLiteral("Notify"));
    // Arguments follow the Notify signature: app name, replaces-id 0 (a new notification), icon,
    // summary, body, actions as id/label pairs, hints, and expire timeout -1 (the server's
    // default).
    call << QStringLiteral("Tessaly") << 0u << QStringLiteral("tessaly") << summary << body
         << QStringList{DefaultAction, QStringLiteral("Show Tessaly")}
         << QVariantMap{{QStringLiteral("desktop-entry"), QGuiApplication::desktopFileName()}} << -1;
    // Not waited for: a service that is missing or slow must not hold the window up.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, clicked](QDBusPendingCallWatcher* done) {
        const QDBusPendingReply<uint> reply = *done;
        // A failed call stores no callback. A stored one stays until NotificationClosed removes
        // it.
        if (!reply.isError())
            m_clicks.insert(reply.value(), clicked);
        done->deleteLater();
    });
}

void SessionBusDesktop::actionInvoked(uint id, const QString& action) {
    if (action != DefaultAction)
        return;
    // Ids without a stored callback are ignored, such as other programs' notifications or ones
    // whose reply has not arrived yet.
    if (const auto click = m_clicks.constFind(id); click != m_clicks.constEnd())
        (*click)();
}

void SessionBusDesktop::notificationClosed(uint id, uint) {
    m_clicks.remove(id);
}

} // namespace platform
