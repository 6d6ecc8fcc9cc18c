#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

class QDBusPendingCallWatcher;

// Desktop notifications through the freedesktop notification service (org.freedesktop.Notifications
// on the session bus), which GNOME, KDE and the other desktops provide. Each notice has a default
// action (a click on it); the service reports it with ActionInvoked, and this object raises
// defaultActionInvoked for notices it sent itself.
//
// The texts are plain: where the service reads markup in the body (capability "body-markup"), the
// body is escaped, so that text from elsewhere (a caller's name) can neither format nor inject links.
// Without a session bus or a notification service the notice is dropped with one log line per notice;
// nothing else happens.
//
// Every bus call is asynchronous: the GUI thread never waits for the service. GUI thread.
class DesktopNotifications : public QObject {
    Q_OBJECT
public:
    static constexpr const char *serviceName = "org.freedesktop.Notifications";
    static constexpr const char *objectPath = "/org/freedesktop/Notifications";
    static constexpr const char *interfaceName = "org.freedesktop.Notifications";

    explicit DesktopNotifications(QObject *parent = nullptr);

    // Shows a notice with a default action. category: the freedesktop category ("call.unanswered").
    void notify(const QString &summary, const QString &body, const QString &category);

    // The body as sent to a service whose capabilities are `capabilities`: escaped where it reads markup.
    static QString bodyFor(const QString &body, const QStringList &capabilities);

Q_SIGNALS:
    // The user clicked one of this program's notices (or chose its default action).
    void defaultActionInvoked();
    // A notice went out (id given by the service), or could not (no service): for tests and the log.
    void notified(uint id);
    void notifyFailed(const QString &error);

private Q_SLOTS:
    void onActionInvoked(uint id, const QString &actionKey);
    void onNotificationClosed(uint id, uint reason);

private:
    void send(const QString &summary, const QString &body, const QString &category,
              const QStringList &capabilities);
    void fail(const QString &error);

    // Notices of this program the service still shows.
    QSet<uint> m_shown;
};
