#pragma once

#include "views/common/addressrow.h"

#include <QAbstractListModel>
#include <QList>

class QCollator;

// The rows of a directory list (myContacts of the address book and the transfer picker). GUI thread.
class AddressListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Roles {
        SecRole = Qt::UserRole + 1,
        NameRole,
        NameKanaRole,
        NameKana2Role,
        DepartRole,
        IdRole,
        StatusRole,
        PhoneNumberRole,
        IsStaffRole,
    };

    explicit AddressListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Appends one row with insert notifications.
    void addRow(const AddressRow &row);
    // Removes every row in one remove notification; nothing when already empty.
    void clearRows();
    // Orders the rows (lessThan below) inside reset notifications; rows that compare equal keep
    // their order.
    void sortRows();
    // Replaces every row in one reset: the refill of a whole list.
    void setRows(QList<AddressRowPtr> rows);
    // Index of the first row with that id and kind, or -1.
    int findRow(int id, bool isStaff) const;
    // The row at index; null out of range.
    AddressRowPtr rowAt(int index) const;

    // The order of the lists: heading in code-unit order (ASCII headings first, then the kana rows in
    // table order, then other characters), then family and given reading by the Japanese collator,
    // then the shown name in code-unit order. A level the collator finds equal falls through to the
    // next, so this is a strict weak order also for readings that differ only in punctuation.
    static bool lessThan(const AddressRow &a, const AddressRow &b, const QCollator &collator);
    // Japanese as written in Japan, case-sensitive, ignoring punctuation.
    static QCollator collator();

private:
    QList<AddressRowPtr> m_rows;
};
