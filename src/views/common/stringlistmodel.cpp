/*
 * Keeps name and subname pairs for QML lists such as the department selector. Delegates read them
 * through roles and scripts through get(). Rows are appended one by one and removed all at once,
 * and containsText lets a filler skip names that are already shown.
 */
#include "views/common/stringlistmodel.h"

StringListModel::StringListModel(QObject *parent) : QAbstractListModel(parent) {}

int StringListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant StringListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return QVariant();
    const auto &row = m_rows.at(index.row());
    switch (role) {
    case NameRole:
        return row.first;
    case SubnameRole:
        return row.second;
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> StringListModel::roleNames() const
{
    return {{NameRole, "name"}, {SubnameRole, "subname"}};
}

QVariantMap StringListModel::get(int index) const
{
    // Out of range gives an empty map, so a script that reads name from it gets undefined instead
    // of an error.
    if (index < 0 || index >= m_rows.size())
        return {};
    const auto &row = m_rows.at(index);
    // The keys match roleNames, so a script uses the same names as a delegate.
    return {{QStringLiteral("name"), row.first}, {QStringLiteral("subname"), row.second}};
}

void StringListModel::addRow(const QString &name, const QString &subname)
{
    const int row = int(m_rows.size());
    beginInsertRows(QModelIndex(), row, row);
    m_rows.append({name, subname});
    endInsertRows();
}

void StringListModel::clearRows()
{
    // No notification for an empty list, because a remove of 0..-1 would be invalid.
    if (m_rows.isEmpty())
        return;
    beginRemoveRows(QModelIndex(), 0, int(m_rows.size()) - 1);
    m_rows.clear();
    endRemoveRows();
}

bool StringListModel::containsText(const QString &text) const
{
    for (const auto &row : m_rows) {
        // Case-sensitive substring test on both fields, so "営業" is found in the row "  営業部".
        if (row.first.contains(text) || row.second.contains(text))
            return true;
    }
    return false;
}

QString StringListModel::nameAt(int index) const
{
    return (index >= 0 && index < m_rows.size()) ? m_rows.at(index).first : QString();
}

QString StringListModel::subnameAt(int index) const
{
    return index >= 0 && index < m_rows.size() ? m_rows.at(index).second : QString();
}
