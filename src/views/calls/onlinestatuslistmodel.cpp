/*
 * A flat Qt list model that keeps the picker's rows as Row values in one list. QML delegates read
 * each field through the role names. The owner fills the list by appending one row at a time and
 * empties it in one step.
 */
#include "views/calls/onlinestatuslistmodel.h"

OnlineStatusListModel::OnlineStatusListModel(QObject *parent) : QAbstractListModel(parent) {}

int OnlineStatusListModel::rowCount(const QModelIndex &parent) const
{
    // Child indexes report no rows, so the list stays flat.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant OnlineStatusListModel::data(const QModelIndex &index, int role) const
{
    // An out-of-range or invalid index, or an unknown role, gives an empty QVariant.
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return QVariant();
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case LightImageRole:
        return row.lightImage;
    case DarkImageRole:
        return row.darkImage;
    case NameRole:
        return row.name;
    case StatusRole:
        return row.status;
    case SectionRole:
        return row.section;
    case IsCheckRole:
        return row.isCheck;
    case IsBigImageRole:
        return row.isBigImage;
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> OnlineStatusListModel::roleNames() const
{
    // These are the property names the QML delegates bind to, so renaming one breaks that binding.
    return {{LightImageRole, "light_Image"}, {DarkImageRole, "dark_Image"}, {NameRole, "name"},
            {StatusRole, "status"},          {SectionRole, "section"},      {IsCheckRole, "ischeck"},
            {IsBigImageRole, "isBigImage"}};
}

void OnlineStatusListModel::appendRow(const Row &row)
{
    const int at = int(m_rows.size());
    // The new row goes at the current size, e.g. with 3 rows it is announced as row 3.
    beginInsertRows(QModelIndex(), at, at);
    m_rows.append(row);
    endInsertRows();
}

void OnlineStatusListModel::removeAllRows()
{
    if (m_rows.isEmpty())
        return;
    // The last row is size - 1; the empty check above avoids announcing the range 0..-1.
    beginRemoveRows(QModelIndex(), 0, int(m_rows.size()) - 1);
    m_rows.clear();
    endRemoveRows();
}

OnlineStatusListModel::Row OnlineStatusListModel::rowAt(int index) const
{
    return index >= 0 && index < m_rows.size() ? m_rows.at(index) : Row();
}
