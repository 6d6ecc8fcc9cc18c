#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QPair>
#include <QString>

// The rows of the login screen's server selector: (name, address) pairs in order, published to the
// document as `myServerList`. GUI thread.
class ServerListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Roles { NameRole = Qt::UserRole + 1, AddressRole = Qt::UserRole + 2 };

    explicit ServerListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Appends one row with insert notifications.
    void addRow(const QString &name, const QString &address);
    // Removes every row (one remove notification; nothing when already empty).
    void clearRows();

    QString nameAt(int row) const;
    QString addressAt(int row) const;

private:
    QList<QPair<QString, QString>> m_rows;
};
