/*
 * Exposes the base model's name and subname roles to the document as `name` and `address`.
 */
#include "views/main/serverlistmodel.h"

QHash<int, QByteArray> ServerListModel::roleNames() const
{
    return {{NameRole, "name"}, {SubnameRole, "address"}};
}
