#include "platform/JobDesktop.h"
#include "platform/SessionBusDesktop.h"
#include "support/FakeEncoder.h"
#include "support/TestMain.h"
#include "support/Window.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFileInfo>
#include <QTest>
#include <QWidget>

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

// A notification service on a connection of its own, as a desktop's notification server: records
// what it is asked to show and can report a click.
class StandInNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    QStringList shown;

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

signals:
    void ActionInvoked(uint id, const QString& action);
    void NotificationClosed(uint id, uint reason);
};

// What a dock hears of com.canonical.Unity.LauncherEntry.
class DockListener : public QObject {
    Q_OBJECT

public:
    QStringList updates;

public slots:
    void Update(const QString& app, const QVariantMap& properties) {
        QString text = app;
        for (auto it = properties.begin(); it != properties.end(); ++it)
            text += QStringLiteral(" %1=%2").arg(it.key(), it.value().toString());
        updates << text;
    }
};

// Warnings and criticals said while the object lives.
class SaidAloud {
public:
    SaidAloud() {
        s_said.clear();
        m_previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type != QtDebugMsg && type != QtInfoMsg)
                s_said << text;
        });
    }
    ~SaidAloud() { qInstallMessageHandler(m_previous); }
    QStringList said() const { return s_said; }

private:
    static inline QStringList s_said;
    QtMessageHandler m_previous = nullptr;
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

    // The task bar hears the total progress when it changes, and its clearing once at the end.
    void progressReachesTheTaskBar_data() {
        QTest::addColumn<QList<int>>("totals");
        QTest::addColumn<bool>("endsWithMessage");
        QTest::addColumn<QList<int>>("heard");
        dataRow("every chunk repeats the value", QList<int>{0, 0, 7, 7, 7, 100}, true, QList<int>{0, 7, 100, -1});
        dataRow("no message (exit after the job)", QList<int>{0, 50, 100}, false, QList<int>{0, 50, 100, -1});
        dataRow("ended before any progress", QList<int>{}, true, QList<int>{});
    }
    void progressReachesTheTaskBar() {
        QFETCH(QList<int>, totals);
        QFETCH(bool, endsWithMessage);
        QWidget window;
        {
            platform::JobOnDesktop job(&window, QStringLiteral("joined.mp4"));
            for (int total : totals)
                job.progress(total);
            if (endsWithMessage)
                job.ended(QStringLiteral("Complete"), QStringLiteral("The joining is completed successfully."));
        }
        QTEST(m_recorded.progress, "heard");
    }

    // The end is told by a notification only while no window of Tessaly is in front.
    void notificationOnlyWhenElsewhere_data() {
        QTest::addColumn<bool>("windowActive");
        dataRow("window in front", true);
        dataRow("another program in front", false);
    }
    void notificationOnlyWhenElsewhere() {
        QFETCH(bool, windowActive);
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (windowActive) {
            window.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&window));
        } else {
            QApplication::setActiveWindow(nullptr);
        }
        platform::JobOnDesktop job(&window, QStringLiteral("holiday & friends.mkv"));
        job.ended(QStringLiteral("Cancel"), QStringLiteral("The Joining is canceled."));
        QCOMPARE(m_recorded.notifications,
                 windowActive ? QStringList()
                              : QStringList{QStringLiteral("Cancel: holiday & friends.mkv|The Joining is canceled.")});
    }

    void clickingTheNotificationBringsTheWindowForward() {
        QWidget window;
        window.showMinimized();
        QApplication::setActiveWindow(nullptr);
        platform::JobOnDesktop job(&window, QStringLiteral("joined.avi"));
        job.ended(QStringLiteral("Complete"), QStringLiteral("The joining is completed successfully."));
        QVERIFY(m_recorded.click);
        m_recorded.click();
        QVERIFY(!(window.windowState() & Qt::WindowMinimized));
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }

    // The main window hands a whole job to the desktop: the progress up to 100, then cleared, and, with
    // no Tessaly window in front, the end in a notification that names the output.
    void aJobThroughTheMainWindow() {
        testing::Window w;
        w.encoder->script(testing::AllWell);
        w.addRows(2);
        QVERIFY(QTest::qWaitForWindowActive(w.main));
        QApplication::setActiveWindow(nullptr);
        w.main->tbtnStartClick();
        QTRY_COMPARE(m_recorded.notifications.size(), 1);
        QCOMPARE(m_recorded.notifications.first(), QStringLiteral("Complete: %1|The joining is completed successfully.")
                                                       .arg(QFileInfo(w.output()->text()).fileName()));
        QTRY_COMPARE(m_recorded.progress.last(), -1);
        const QList<int> shown = m_recorded.progress.mid(0, m_recorded.progress.size() - 1);
        QVERIFY(std::is_sorted(shown.begin(), shown.end()));
        QCOMPARE(shown.last(), 100);
    }

    // The session bus (the test runs in a bus of its own, from dbus-run-session): the signal docks
    // read, and the notification service with a click coming back.
    void sessionBusCarriesProgressAndNotifications() {
        QDBusConnection desktopSide =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("desk"));
        QVERIFY2(desktopSide.isConnected(), "no session bus: run the suite under dbus-run-session");
        StandInNotifications service;
        DockListener dock;
        QVERIFY(desktopSide.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service,
                                           QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
        QVERIFY(desktopSide.registerService(QStringLiteral("org.freedesktop.Notifications")));
        QVERIFY(desktopSide.connect(QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
                                    QStringLiteral("Update"), &dock, SLOT(Update(QString, QVariantMap))));
        const SaidAloud said;
        platform::SessionBusDesktop bus;

        bus.launcherProgress(40);
        bus.launcherProgress(-1);
        QTRY_COMPARE(dock.updates,
                     (QStringList{QStringLiteral("application://tessaly.desktop progress=0.4 progress-visible=true"),
                                  QStringLiteral("application://tessaly.desktop progress-visible=false")}));

        int clicks = 0;
        bus.notify(QStringLiteral("Complete: joined.mp4"), QStringLiteral("The joining is completed successfully."),
                   [&clicks] { ++clicks; });
        QTRY_COMPARE(service.shown,
                     QStringList{QStringLiteral("Tessaly|tessaly|Complete: joined.mp4|The joining is "
                                                "completed successfully.|default,Show Tessaly|tessaly")});
        // The reply with the id was sent before any click below, so it arrives first. A click on another
        // notification, or on another action, does nothing; a closed notification is forgotten.
        emit service.ActionInvoked(42, QStringLiteral("default"));
        emit service.ActionInvoked(41, QStringLiteral("other"));
        emit service.ActionInvoked(41, QStringLiteral("default"));
        QTRY_COMPARE(clicks, 1);
        emit service.NotificationClosed(41, 2);
        emit service.ActionInvoked(41, QStringLiteral("default"));
        int laterClicks = 0;
        bus.notify(QStringLiteral("Cancel: b.avi"), QStringLiteral("The Joining is canceled."),
                   [&laterClicks] { ++laterClicks; });
        QTRY_COMPARE(service.shown.size(), 2);
        emit service.ActionInvoked(42, QStringLiteral("default"));
        QTRY_COMPARE(laterClicks, 1);
        QCOMPARE(clicks, 1);
        QCOMPARE(said.said(), QStringList());
        desktopSide.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
    }

    // No notification service, or no session bus at all: nothing is shown and nothing is said.
    void missingServiceOrBusIsQuiet_data() {
        QTest::addColumn<bool>("bus");
        dataRow("bus without a notification service", true);
        dataRow("no session bus", false);
    }
    void missingServiceOrBusIsQuiet() {
        QFETCH(bool, bus);
        const SaidAloud said;
        {
            platform::SessionBusDesktop desktop(
                bus ? QDBusConnection::sessionBus()
                    : QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                                    QStringLiteral("none")));
            int clicks = 0;
            desktop.launcherProgress(10);
            desktop.notify(QStringLiteral("Complete: a.avi"), QStringLiteral("done"), [&clicks] { ++clicks; });
            QTest::qWait(200);
            QCOMPARE(clicks, 0);
        }
        QCOMPARE(said.said(), QStringList());
    }

private:
    RecordingDesktop m_recorded;
};

TESSALY_TEST_MAIN(TestDesktop)
#include "tst_desktop.moc"
