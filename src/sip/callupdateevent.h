#pragma once

#include <QMap>
#include <QString>

// The call-update event: a text map emitted with SipPhone::signal_LinphoneCallUpdate for every state
// change of every call (and by the transfer screens with only `message` and `special_message` =
// "transfer end"). Values are texts; `call` identifies the call within the process.
using CallUpdate = QMap<QString, QString>;

namespace CallUpdateEvent {
inline const QString call = QStringLiteral("call");                      // handle, lower-case hex, no prefix
inline const QString state = QStringLiteral("state");                    // LinphoneCallState, decimal
inline const QString message = QStringLiteral("message");                // the core's text for the change
inline const QString phonestatus = QStringLiteral("phonestatus");        // status text or empty
inline const QString specialMessage = QStringLiteral("special_message"); // release kind or empty
inline const QString transferEnd = QStringLiteral("transfer end");

// The text form of a call handle, as in the `call` key.
QString handleText(const void *call);
CallUpdate make(const void *call, int state, const char *message, const QString &phonestatus,
                const QString &specialMessage);
// Registers QMap<QString,QString> for queued connections; idempotent, any thread.
void registerMetaType();
} // namespace CallUpdateEvent
