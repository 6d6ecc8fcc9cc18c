#include "notificationrecorder.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>

namespace {
const QString kConnection = QStringLiteral("test-notification-service");
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
} // namespace

NotificationRecorder::NotificationRecorder() = default;

NotificationRecorder::~NotificationRecorder()
{
    if (m_connected)
        QDBusConnection::disconnectFromBus(kConnection);
    if (m_bus.state() != QProcess::NotRunning) {
        m_bus.terminate();
        if (!m_bus.waitForFinished(5000)) {
            m_bus.kill();
            m_bus.waitForFinished(5000);
        }
    }
}

bool NotificationRecorder::start(QString *error)
{
    m_bus.start(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                 QStringLiteral("--address=unix:tmpdir=") + QDir::tempPath()});
    if (!m_bus.waitForStarted() || !m_bus.waitForReadyRead(10000)) {
        *error = QStringLiteral("dbus-daemon did not start: ") + m_bus.errorString();
        return false;
    }
    m_address = QString::fromUtf8(m_bus.readLine().trimmed());
    if (!m_address.startsWith(QLatin1String("unix:"))) {
        *error = QStringLiteral("dbus-daemon printed no address: ") + m_address;
        return false;
    }
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
    QDBusConnection service = QDBusConnection::connectToBus(m_address, kConnection);
    m_connected = service.isConnected();
    if (!m_connected || !service.registerObject(kPath, this, QDBusConnection::ExportAllSlots) ||
        !enterBus()) {
        *error = QStringLiteral("the notification service did not start: ") + service.lastError().message();
        return false;
    }
    return true;
}

bool NotificationRecorder::enterBus()
{
    return QDBusConnection(kConnection).registerService(kService);
}

bool NotificationRecorder::leaveBus()
{
    return QDBusConnection(kConnection).unregisterService(kService);
}

bool NotificationRecorder::invokeAction(uint id, const QString &key)
{
    QDBusMessage signal = QDBusMessage::createSignal(kPath, kService, QStringLiteral("ActionInvoked"));
    signal << id << key;
    return QDBusConnection(kConnection).send(signal);
}

QStringList NotificationRecorder::GetCapabilities()
{
    // As GNOME's service: it reads markup in the body.
    return {QStringLiteral("actions"), QStringLiteral("body"), QStringLiteral("body-markup"),
            QStringLiteral("persistence")};
}

uint NotificationRecorder::Notify(const QString &app_name, uint replaces_id, const QString &app_icon,
                                  const QString &summary, const QString &body, const QStringList &actions,
                                  const QVariantMap &hints, int expire_timeout)
{
    const uint id = m_nextId++;
    m_notices.append({app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout, id});
    return id;
}

void NotificationRecorder::CloseNotification(uint) {}
