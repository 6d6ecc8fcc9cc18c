/*
 * Sends desktop notices over the session bus in two asynchronous steps. First, notify asks the
 * notification service for its capabilities. The reply's handler then calls send, which issues
 * Notify with the body escaped or not by bodyFor. The id the service returns is kept in m_shown
 * until the service reports that notice closed, and the constructor's signal subscriptions let
 * onActionInvoked turn a default-action click on one of those ids into defaultActionInvoked. Any
 * bus error along the way goes through fail, which logs and emits notifyFailed; nothing is
 * retried.
 */
#include "platform/desktopnotifications.h"

#include "base/logger.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace {
const QString kAppName = QStringLiteral("ヴァントゥAI");
const QString kIcon = QStringLiteral("vantuai"); // the icon theme's name, installed with the package
const QString kDesktopEntry = QStringLiteral("vantuai");
// The action key sent with Notify and matched in onActionInvoked; both use this one string, so a
// click on any other action is ignored.
const QString kDefaultAction = QStringLiteral("default");
const QString kDefaultActionLabel = QStringLiteral("開く");
// The capability bodyFor looks for in the service's GetCapabilities reply.
const QString kBodyMarkup = QStringLiteral("body-markup");

// Builds an argument-less method call on the notification service; callers append the arguments
// with operator<<.
QDBusMessage methodCall(const char *method)
{
    return QDBusMessage::createMethodCall(
        QLatin1String(DesktopNotifications::serviceName), QLatin1String(DesktopNotifications::objectPath),
        QLatin1String(DesktopNotifications::interfaceName), QLatin1String(method));
}
} // namespace

DesktopNotifications::DesktopNotifications(QObject *parent) : QObject(parent)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return; // told when a notice is wanted
    // Both signals are broadcast for every program's notices, so the slots filter by the ids in
    // m_shown.
    bus.connect(QLatin1String(serviceName), QLatin1String(objectPath), QLatin1String(interfaceName),
                QStringLiteral("ActionInvoked"), this, SLOT(onActionInvoked(uint, QString)));
    bus.connect(QLatin1String(serviceName), QLatin1String(objectPath), QLatin1String(interfaceName),
                QStringLiteral("NotificationClosed"), this, SLOT(onNotificationClosed(uint, uint)));
}

QString DesktopNotifications::bodyFor(const QString &body, const QStringList &capabilities)
{
    // With markup, "a < b & c" is sent as "a &lt; b &amp; c", which the service shows as the
    // original text; without markup the body is shown verbatim anyway.
    return capabilities.contains(kBodyMarkup) ? body.toHtmlEscaped() : body;
}

void DesktopNotifications::notify(const QString &summary, const QString &body, const QString &category)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        // lastError can be empty when no call was attempted, so a fixed text keeps the log line
        // and notifyFailed non-empty.
        fail(bus.lastError().message().isEmpty() ? QStringLiteral("no session bus")
                                                 : bus.lastError().message());
        return;
    }
    // The capabilities first: whether the body must be escaped. Asked per notice, as the service may
    // have been replaced since the last one.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(methodCall("GetCapabilities")), this);
    // summary, body and category are captured by value because notify returns long before the
    // reply arrives; with this as context the handler is dropped if this object is destroyed
    // first.
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, summary, body, category](QDBusPendingCallWatcher *call) {
                // deleteLater rather than delete, because the watcher is still inside its finished
                // emission.
                call->deleteLater();
                const QDBusPendingReply<QStringList> reply = *call;
                if (reply.isError()) {
                    fail(reply.error().message());
                    return;
                }
                send(summary, body, category, reply.value());
            });
}

void DesktopNotifications::send(const QString &summary, const QString &body, const QString &category,
                                const QStringList &capabilities)
{
    QDBusMessage message = methodCall("Notify");
    // Urgency 1 is the freedesktop "normal" level; desktop-entry lets the desktop tie the notice
    // to the installed launcher.
    const QVariantMap hints{{QStringLiteral("category"), category},
                            {QStringLiteral("desktop-entry"), kDesktopEntry},
                            {QStringLiteral("urgency"), QVariant::fromValue(uchar(1))}};
    // Notify's arguments in order: application name, replaces-id 0 (a new notice, not a
    // replacement), icon, summary, body, actions as key/label pairs, hints, and timeout -1 (the
    // service's default).
    message << kAppName << uint(0) << kIcon << summary << bodyFor(body, capabilities)
            << QStringList{kDefaultAction, kDefaultActionLabel} << hints << int(-1);
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        const QDBusPendingReply<uint> reply = *call;
        if (reply.isError()) {
            fail(reply.error().message());
            return;
        }
        // Only a notice the service accepted enters m_shown, so clicks are matched only against
        // ids actually shown.
        m_shown.insert(reply.value());
        Q_EMIT notified(reply.value());
    });
}

void DesktopNotifications::fail(const QString &error)
{
    writeLog(QStringLiteral("[DesktopNotifications] no notice shown, no notification service: ") + error);
    Q_EMIT notifyFailed(error);
}

void DesktopNotifications::onActionInvoked(uint id, const QString &actionKey)
{
    // Other programs' notices are announced on the same signal.
    if (!m_shown.contains(id) || actionKey != kDefaultAction)
        return;
    Q_EMIT defaultActionInvoked();
}

// The close reason is ignored: however it closed, the id takes no more clicks. Removing an id that
// is not in the set does nothing.
void DesktopNotifications::onNotificationClosed(uint id, uint)
{
    m_shown.remove(id);
}
