#pragma once

#include <QList>
#include <QString>

class QJsonObject;

// One call of the history that the account server keeps for the user.
struct CallHistoryEntry {
    int id = 0;
    bool answered = false;
    bool dialout = false;
    QString main;
    QString secondary;
    QString date; // "yyyy/MM/dd" from startAt, empty when startAt does not parse
    QString time; // "HH:mm:ss" from startAt, empty when startAt does not parse
    QString lastAction;
    bool isAbleToCreateContact = false;

    // startAt is "yyyy-MM-dd HH:mm:ss" in local time; it is not converted between time zones.
    static CallHistoryEntry fromJson(const QJsonObject &object);
};

using CallHistoryEntryList = QList<CallHistoryEntry>;
