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
        // The shown name without markup: what a screen hands on as a name (the transfer picker's target
        // becomes a SIP display name and a message text, never rich text).
        PlainNameRole,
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
    // Replaces every row in one reset: the refill of a whole list. Rows carry their plain names; the
    // name of a row that contains highlightText is highlighted (AddressRules::highlighted) when the view
    // asks for it, so a refill costs nothing per row for the highlight. The scheme is the one at the
    // refill (highlights keep their colour until the next one).
    void setRows(QList<AddressRowPtr> rows, const QString &highlightText = QString(), bool dark = false);
    // Index of the first row with that id and kind, or -1.
    int findRow(int id, bool isStaff) const;
    // The row at index; null out of range. Its name is the one stored (see nameAt for the shown one).
    AddressRowPtr rowAt(int index) const;
    // The name role of a row: the shown name with its highlight; empty out of range.
    QString nameAt(int index) const;

    // The order of the lists: heading in code-unit order (ASCII headings first, then the kana rows in
    // table order, then other characters), then family and given reading by the Japanese collator,
    // then the shown name in code-unit order. A level the collator finds equal falls through to the
    // next, so this is a strict weak order also for readings that differ only in punctuation.
    static bool lessThan(const AddressRow &a, const AddressRow &b, const QCollator &collator);
    // Japanese as written in Japan, case-sensitive, ignoring punctuation.
    static QCollator collator();

private:
    QList<AddressRowPtr> m_rows;
    QString m_highlightText;
    bool m_highlightDark = false;
};
