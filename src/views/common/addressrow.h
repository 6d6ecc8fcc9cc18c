#pragma once

#include <QSharedPointer>
#include <QString>
#include <QStringList>

// One shown row of a directory list (address book, transfer picker): the values of
// AddressListModel's roles, plus the shown name without markup, which orders rows whose readings are
// equal (the markup depends on the search text and must not move rows).
struct AddressRow {
    QString sec;       // section heading
    QString name;      // shown name as rich text, possibly with the search highlight
    QString nameKana;  // family name reading
    QString nameKana2; // given name reading
    QString depart;    // department (staff) or company (contacts)
    int id = 0;
    QString status;
    QStringList phoneNumbers;
    bool isStaff = false;
    QString plainName; // family name followed by given name, as typed
};

// Rows are shared between the prepared directory and the models: a refill hands over pointers, not
// copies of nine strings. Never changed once made.
using AddressRowPtr = QSharedPointer<const AddressRow>;
