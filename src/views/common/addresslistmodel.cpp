/*
 * Holds the shared, never-changed rows of a directory list and exposes them to QML through the
 * named roles. Rows arrive either one at a time through addRow, with sortRows to put them in list
 * order, or all at once through setRows, which also stores the search text to highlight. clearRows
 * empties both the rows and the highlight. The name role is built on each read by nameAt from the
 * row's plain name and the stored highlight, so the rows themselves never change with the search.
 * The static lessThan and collator define the order sortRows applies.
 */
#include "views/common/addresslistmodel.h"

#include "views/common/addressrules.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>

AddressListModel::AddressListModel(QObject *parent) : QAbstractListModel(parent) {}

int AddressListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: any valid parent has no children, so only the root reports the row count.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant AddressListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return QVariant();
    const AddressRow &row = *m_rows.at(index.row());
    switch (role) {
    case SecRole:
        return row.sec;
    case NameRole:
        // Goes through nameAt, so the highlight from the last setRows applies instead of the
        // stored rich text.
        return nameAt(index.row());
    case NameKanaRole:
        return row.nameKana;
    case NameKana2Role:
        return row.nameKana2;
    case DepartRole:
        return row.depart;
    case IdRole:
        return row.id;
    case StatusRole:
        return row.status;
    case PhoneNumberRole:
        return row.phoneNumbers;
    case IsStaffRole:
        return row.isStaff;
    case PlainNameRole:
        return row.plainName;
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> AddressListModel::roleNames() const
{
    return {{SecRole, "sec"},       {NameRole, "name"},     {NameKanaRole, "name_kana"},
            {NameKana2Role, "name_kana2"}, {DepartRole, "depart"}, {IdRole, "Id"},
            {StatusRole, "status"}, {PhoneNumberRole, "phonenumber"}, {IsStaffRole, "isStaff"},
            {PlainNameRole, "plainName"}};
}

void AddressListModel::addRow(const AddressRow &row)
{
    const int at = int(m_rows.size());
    beginInsertRows(QModelIndex(), at, at);
    m_rows.append(AddressRowPtr::create(row));
    endInsertRows();
}

void AddressListModel::clearRows()
{
    // The highlight is dropped even when there are no rows, so rows added afterwards show their
    // stored names.
    m_highlightText.clear();
    // A remove notification for the range 0..-1 would be invalid, hence the early return on an
    // empty list.
    if (m_rows.isEmpty())
        return;
    beginRemoveRows(QModelIndex(), 0, int(m_rows.size()) - 1);
    m_rows.clear();
    endRemoveRows();
}

void AddressListModel::sortRows()
{
    // The collator is built once per sort and captured by reference, not rebuilt for each
    // comparison.
    const QCollator japanese = collator();
    // A reset instead of move notifications: the whole order may change, so views reload every
    // row.
    beginResetModel();
    // stable_sort keeps rows that compare equal (same heading, readings and plain name) in their
    // previous order.
    std::stable_sort(m_rows.begin(), m_rows.end(), [&japanese](const AddressRowPtr &a, const AddressRowPtr &b) {
        return lessThan(*a, *b, japanese);
    });
    endResetModel();
}

void AddressListModel::setRows(QList<AddressRowPtr> rows, const QString &highlightText, bool dark)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_highlightText = highlightText;
    m_highlightDark = dark;
    endResetModel();
}

QString AddressListModel::nameAt(int index) const
{
    if (index < 0 || index >= m_rows.size())
        return QString();
    const AddressRow &row = *m_rows.at(index);
    // With no search text the stored name is returned as is. With one, the highlight is rebuilt
    // from plainName on every read: plainName "山田太郎" with text "田" gives 山, then a coloured 田,
    // then 太郎.
    if (m_highlightText.isEmpty())
        return row.name;
    return AddressRules::highlighted(row.plainName, m_highlightText, m_highlightDark);
}

int AddressListModel::findRow(int id, bool isStaff) const
{
    // Linear scan that returns the first match; a row matches only when both its id and its staff
    // flag equal the arguments.
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i)->id == id && m_rows.at(i)->isStaff == isStaff)
            return i;
    }
    return -1;
}

AddressRowPtr AddressListModel::rowAt(int index) const
{
    return index >= 0 && index < m_rows.size() ? m_rows.at(index) : AddressRowPtr();
}

bool AddressListModel::lessThan(const AddressRow &a, const AddressRow &b, const QCollator &collator)
{
    // Headings compare by code unit: "A" (0x41) sorts before "カ" (0x30AB), and an empty heading
    // sorts before all others.
    if (a.sec != b.sec)
        return a.sec < b.sec;
    // Equal strings skip the collator. A zero from it (strings that differ only in ignored
    // punctuation) falls through to the next level instead of making each row "not less" than the
    // other.
    if (a.nameKana != b.nameKana) {
        if (const int order = collator.compare(a.nameKana, b.nameKana))
            return order < 0;
    }
    if (a.nameKana2 != b.nameKana2) {
        if (const int order = collator.compare(a.nameKana2, b.nameKana2))
            return order < 0;
    }
    // The last level is plainName in code-unit order, so the markup of the shown name never
    // affects a row's position.
    return a.plainName < b.plainName;
}

QCollator AddressListModel::collator()
{
    QCollator japanese(QLocale(QLocale::Japanese, QLocale::Japan));
    japanese.setCaseSensitivity(Qt::CaseSensitive);
    japanese.setIgnorePunctuation(true);
    return japanese;
}
