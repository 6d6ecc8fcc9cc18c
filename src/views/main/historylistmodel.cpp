/*
 * Holds the call history rows in a flat list for the document and exposes each entry's fields
 * through the custom roles, under the names the document binds to. Rows grow only at the end
 * through addRow, each with its own insert notification, and leave all at once through clearRows.
 * HistoryView drives both calls.
 */
#include "views/main/historylistmodel.h"

#include <QSet>

HistoryListModel::HistoryListModel(QObject *parent) : QAbstractListModel(parent) {}

int HistoryListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: only the invisible root has children, so any valid parent reports zero
    // rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant HistoryListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return QVariant();
    const CallHistoryEntry &entry = m_rows.at(index.row());
    switch (role) {
    case IdRole:
        return entry.id;
    case AnsweredRole:
        return entry.answered;
    case DialoutRole:
        return entry.dialout;
    case MainRole:
        return entry.main;
    case SecondaryRole:
        return entry.secondary;
    case StartAtDateRole:
        return entry.date;
    case StartAtTimeRole:
        return entry.time;
    case LastActionRole:
        return entry.lastAction;
    case IsNewContactRole:
        return entry.isAbleToCreateContact;
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> HistoryListModel::roleNames() const
{
    return {{IdRole, "id"},
            {AnsweredRole, "answered"},
            {DialoutRole, "dialout"},
            {MainRole, "main"},
            {SecondaryRole, "secondary"},
            {StartAtDateRole, "startAtDate"},
            {StartAtTimeRole, "startAtTime"},
            {LastActionRole, "lastAction"},
            {IsNewContactRole, "isNewContact"}};
}

int HistoryListModel::getTotalCount() const
{
    // Example: three rows dated A, A and B give 3 rows plus 2 distinct dates, so 5 items. Dates
    // are compared as exact strings, so two spellings of one day would count as two headers.
    QSet<QString> dates;
    for (const CallHistoryEntry &entry : m_rows)
        dates.insert(entry.date);
    return int(m_rows.size() + dates.size());
}

void HistoryListModel::addRow(const CallHistoryEntry &entry)
{
    const int row = int(m_rows.size());
    beginInsertRows(QModelIndex(), row, row);
    m_rows.append(entry);
    endInsertRows();
}

void HistoryListModel::clearRows()
{
    if (m_rows.isEmpty())
        return;
    beginRemoveRows(QModelIndex(), 0, int(m_rows.size()) - 1);
    m_rows.clear();
    endRemoveRows();
}
