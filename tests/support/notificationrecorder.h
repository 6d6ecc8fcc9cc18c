#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QVariantMap>

// A private D-Bus session bus for one test process (dbus-daemon started here, stopped by PID in the
// destructor) with a stand-in for the desktop's notification service on it: it owns
// org.freedesktop.Notifications on a connection of its own, records every Notify call, and sends the
// service's ActionInvoked signal as a desktop does when the user clicks a notice.
//
// start() sets DBUS_SESSION_BUS_ADDRESS, so it must run before anything in the process opens the
// session bus. The recorded calls are answered on the test's GUI thread. Test thread only.
class NotificationRecorder : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Notice {
        QString appName;
        uint replacesId = 0;
        QString icon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int expireTimeout = 0;
        uint id = 0;
    };

    NotificationRecorder();
    ~NotificationRecorder() override;

    // Starts the bus and the service; false with the reason in error otherwise.
    bool start(QString *error);
    // Takes the service off the bus (a desktop without a notification service) and back.
    bool leaveBus();
    bool enterBus();

    const QList<Notice> &notices() const { return m_notices; }
    void clear() { m_notices.clear(); }
    // Sends ActionInvoked(id, key) from the service's connection.
    bool invokeAction(uint id, const QString &key = QStringLiteral("default"));

public Q_SLOTS:
    // The service's interface, as far as the program uses it.
    QStringList GetCapabilities();
    uint Notify(const QString &app_name, uint replaces_id, const QString &app_icon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints,
                int expire_timeout);
    void CloseNotification(uint id);

private:
    QProcess m_bus;
    QString m_address;
    QList<Notice> m_notices;
    uint m_nextId = 41;
    bool m_connected = false;
};
