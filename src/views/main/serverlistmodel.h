#pragma once

#include "views/common/stringlistmodel.h"

// The rows of the login screen's server selector: (name, address) pairs in order, published to the
// document as `myServerList` with the roles `name` and `address`. GUI thread.
class ServerListModel : public StringListModel {
    Q_OBJECT
public:
    using StringListModel::StringListModel;

    QHash<int, QByteArray> roleNames() const override;
    QString addressAt(int row) const { return subnameAt(row); }
};
