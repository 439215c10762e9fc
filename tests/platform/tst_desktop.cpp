#include "platform/JobDesktop.h"
#include "platform/SessionBusDesktop.h"
#include "support/FakeEncoder.h"
#include "support/TestMain.h"
#include "support/Window.h"

#include <QApplication>
#include <QDBusConnection>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>

using testing::dataRow;

namespace {
// The desktop as JobOnDesktop sees it: every progress value and notification, recorded.
class RecordingDesktop final : public platform::JobDesktop {
public:
    void launcherProgress(int percent) override { progress << percent; }
    void notify(const QString& summary, const QString& body, std::function<void()> clicked) override {
        notifications << summary + QLatin1Char('|') + body;
        click = std::move(clicked);
    }
    QList<int> progress;
    QStringList notifications;
    std::function<void()> click;
};

// A desktop's notification server, on a connection of its own, and a dock listening for the
// launcher entry's signal.
class StandInDesktop : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    QStringList shown;
    QStringList updates;

public slots:
    uint Notify(const QString& app, uint, const QString& icon, const QString& summary, const QString& body,
                const QStringList& actions, const QVariantMap& hints, int) {
        shown << QStringList{app,
                             icon,
                             summary,
                             body,
                             actions.join(QLatin1Char(',')),
                             hints.value(QStringLiteral("desktop-entry")).toString()}
                     .join(QLatin1Char('|'));
        return uint(shown.size()) + 40;
    }
    void Update(const QString& app, const QVariantMap& properties) {
        updates << app + QLatin1Char(' ') + properties.value(QStringLiteral("progress"), -1).toString() +
                       QLatin1Char(' ') + properties.value(QStringLiteral("progress-visible")).toString();
    }

signals:
    void ActionInvoked(uint id, const QString& action);
};
} // namespace

// The desktop's view of a job: progress on the task bar entry and a notification at the end.
class TestDesktop : public QObject {
    Q_OBJECT

private slots:
    void init() { platform::installJobDesktop(&m_recorded); }
    void cleanup() {
        platform::installJobDesktop(nullptr);
        m_recorded = RecordingDesktop();
    }

    // The main window hands a whole job to the desktop: the progress as it grows, each value once,
    // then cleared; with no Tessaly window in front, the end in a notification naming the output.
    void aJobThroughTheMainWindow() {
        testing::Window w;
        w.encoder->script(testing::AllWell);
        w.addRows(2);
        QVERIFY(QTest::qWaitForWindowActive(w.main));
        QApplication::setActiveWindow(nullptr);
        w.main->tbtnStartClick();
        QTRY_COMPARE(m_recorded.notifications, QStringList{QStringLiteral("Complete: %1|The joining is completed "
                                                                          "successfully.")
                                                               .arg(QFileInfo(w.output()->text()).fileName())});
        QTRY_COMPARE(m_recorded.progress.last(), -1);
        const QList<int> shown = m_recorded.progress.mid(0, m_recorded.progress.size() - 1);
        QVERIFY(std::adjacent_find(shown.begin(), shown.end(), std::greater_equal<int>()) == shown.end());
        QCOMPARE(shown.last(), 100);
    }

    // Only a window elsewhere hears of the end; clicking the notification brings it forward.
    void notificationOnlyWhenElsewhere_data() {
        testing::columns<bool>({"inFront"});
        dataRow("window in front", true);
        dataRow("window minimised, another program in front", false);
    }
    void notificationOnlyWhenElsewhere() {
        QFETCH(bool, inFront);
        QWidget window;
        inFront ? window.show() : window.showMinimized();
        if (inFront)
            QVERIFY(QTest::qWaitForWindowActive(&window));
        else
            QApplication::setActiveWindow(nullptr);
        platform::JobOnDesktop(&window, QStringLiteral("a & b.mkv"))
            .ended(QStringLiteral("Cancel"), QStringLiteral("x"));
        QCOMPARE(m_recorded.notifications,
                 inFront ? QStringList() : QStringList{QStringLiteral("Cancel: a & b.mkv|x")});
        if (!inFront) {
            m_recorded.click();
            QVERIFY(!(window.windowState() & Qt::WindowMinimized));
            QVERIFY(QTest::qWaitForWindowActive(&window));
        }
    }

    // On the session bus (the suite runs on a bus of its own, from dbus-run-session): the signal docks
    // read, and the notification service with a click coming back.
    void sessionBus() {
        QDBusConnection desktopSide =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("desk"));
        QVERIFY2(desktopSide.isConnected(), "no session bus: run the suite under dbus-run-session");
        StandInDesktop desktop;
        QVERIFY(desktopSide.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &desktop,
                                           QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
        QVERIFY(desktopSide.registerService(QStringLiteral("org.freedesktop.Notifications")));
        QVERIFY(desktopSide.connect(QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
                                    QStringLiteral("Update"), &desktop, SLOT(Update(QString, QVariantMap))));
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        // As the program names itself at its start.
        QGuiApplication::setDesktopFileName(QString::fromLatin1(DesktopEntryId));
        platform::SessionBusDesktop bus;

        bus.launcherProgress(40);
        bus.launcherProgress(-1);
        QTRY_COMPARE(desktop.updates,
                     (QStringList{QStringLiteral("application://example.tessaly.Tessaly.desktop 0.4 true"),
                                  QStringLiteral("application://example.tessaly.Tessaly.desktop -1 false")}));
        int clicks = 0;
        bus.notify(QStringLiteral("Complete: j.mp4"), QStringLiteral("Done."), [&clicks] { ++clicks; });
        QTRY_COMPARE(desktop.shown, QStringList{QStringLiteral("Tessaly|tessaly|Complete: j.mp4|Done.|default,Show "
                                                               "Tessaly|example.tessaly.Tessaly")});
        // The reply with the id (41) left before these clicks, so it arrives first.
        emit desktop.ActionInvoked(42, QStringLiteral("default"));
        emit desktop.ActionInvoked(41, QStringLiteral("other"));
        emit desktop.ActionInvoked(41, QStringLiteral("default"));
        QTRY_COMPARE(clicks, 1);
        desktopSide.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
    }

    // No notification service, or no session bus at all: nothing is shown and nothing is said.
    void missingServiceOrBusIsQuiet_data() {
        testing::columns<bool>({"bus"});
        dataRow("bus without a notification service", true);
        dataRow("no session bus", false);
    }
    void missingServiceOrBusIsQuiet() {
        QFETCH(bool, bus);
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        platform::SessionBusDesktop desktop(
            bus ? QDBusConnection::sessionBus()
                : QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("none")));
        desktop.launcherProgress(10);
        desktop.notify(QStringLiteral("Complete: a.avi"), QStringLiteral("done"), [] { QFAIL("no notification"); });
        QTest::qWait(200);
    }

private:
    RecordingDesktop m_recorded;
};

TESSALY_TEST_MAIN(TestDesktop)
#include "tst_desktop.moc"
