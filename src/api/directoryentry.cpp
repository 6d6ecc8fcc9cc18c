/*
 * Builds one directory entry from a server JSON object, reading each member by name and collecting
 * phone_numbers element by element into a text list.
 */
#include "api/directoryentry.h"

#include "api/jsontext.h"

#include <QJsonArray>
#include <QJsonObject>

DirectoryEntry DirectoryEntry::fromJson(const QJsonObject &object)
{
    DirectoryEntry entry;
    entry.id = object.value(QStringLiteral("id")).toInt();
    entry.familyName = JsonText::of(object, QStringLiteral("family_name"));
    entry.familyNameKana = JsonText::of(object, QStringLiteral("family_name_kana"));
    entry.givenName = JsonText::of(object, QStringLiteral("given_name"));
    entry.givenNameKana = JsonText::of(object, QStringLiteral("given_name_kana"));
    // A missing or non-array phone_numbers gives an empty array, so the entry gets no numbers.
    const QJsonArray numbers = object.value(QStringLiteral("phone_numbers")).toArray();
    for (const QJsonValue &number : numbers)
        entry.phoneNumbers.append(JsonText::of(number));
    entry.sublabel = JsonText::of(object, QStringLiteral("sublabel"));
    entry.status = JsonText::of(object, QStringLiteral("status"));
    entry.category = JsonText::of(object, QStringLiteral("category"));
    return entry;
}
