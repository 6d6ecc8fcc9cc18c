/*
 * Builds the text map of a call update and registers its type for queued signals.
 */
#include "sip/callupdateevent.h"

#include <QMetaType>

namespace CallUpdateEvent {
QString handleText(const void *callHandle)
{
    // A handle at address 0x7f3a10 becomes "7f3a10": base 16 without prefix, so one handle gives
    // the same text in every event.
    return QString::number(reinterpret_cast<quintptr>(callHandle), 16);
}

CallUpdate make(const void *callHandle, int stateNumber, const char *messageText, const QString &status,
                const QString &special)
{
    CallUpdate event;
    event.insert(call, handleText(callHandle));
    event.insert(state, QString::number(stateNumber));
    event.insert(message, QString::fromUtf8(messageText));
    event.insert(phonestatus, status);
    event.insert(specialMessage, special);
    return event;
}

void registerMetaType()
{
    qRegisterMetaType<CallUpdate>("QMap<QString,QString>");
}
} // namespace CallUpdateEvent
