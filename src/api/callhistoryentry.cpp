/*
 * Builds one call-history entry from a server JSON object, reading each member by name; text
 * members go through JsonText::of, and startAt is split into separate date and time strings.
 */
#include "api/callhistoryentry.h"

#include "api/jsontext.h"

#include <QDateTime>
#include <QJsonObject>

CallHistoryEntry CallHistoryEntry::fromJson(const QJsonObject &object)
{
    CallHistoryEntry entry;
    entry.id = object.value(QStringLiteral("id")).toInt();
    entry.answered = object.value(QStringLiteral("answered")).toBool();
    entry.dialout = object.value(QStringLiteral("dialout")).toBool();
    entry.main = JsonText::of(object, QStringLiteral("main"));
    entry.secondary = JsonText::of(object, QStringLiteral("secondary"));
    // Only the exact pattern with seconds parses, so a missing startAt or one lacking seconds
    // leaves date and time empty.
    const QDateTime startAt = QDateTime::fromString(JsonText::of(object, QStringLiteral("startAt")),
                                                    QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (startAt.isValid()) {
        entry.date = startAt.toString(QStringLiteral("yyyy/MM/dd"));
        entry.time = startAt.toString(QStringLiteral("HH:mm:ss"));
    }
    entry.lastAction = JsonText::of(object, QStringLiteral("lastAction"));
    entry.isAbleToCreateContact = object.value(QStringLiteral("isAbleToCreateContact")).toBool();
    return entry;
}
