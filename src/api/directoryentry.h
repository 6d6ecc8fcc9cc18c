#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QJsonObject;

// One item of the company directory as the account server lists it (staff or outside contact).
struct DirectoryEntry {
    int id = 0;
    QString familyName;
    QString familyNameKana;
    QString givenName;
    QString givenNameKana;
    QStringList phoneNumbers;
    QString sublabel;
    QString status;
    QString category;

    // Missing members give 0, the empty text or an empty list; numbers in phone_numbers become text.
    static DirectoryEntry fromJson(const QJsonObject &object);
};

using DirectoryEntryList = QList<DirectoryEntry>;
