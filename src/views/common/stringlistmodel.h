#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariantMap>

// Rows of two strings (name, subname) in insertion order, for combo boxes and simple lists of the
// documents (dialer, transfer picker, address book departments, audio page). GUI thread.
class StringListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Roles { NameRole = Qt::UserRole + 1, SubnameRole = Qt::UserRole + 2 };

    explicit StringListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The row as {name, subname}; an empty map when index is out of range.
    Q_INVOKABLE QVariantMap get(int index) const;

    void addRow(const QString &name, const QString &subname);
    // Removes every row in one remove notification; nothing when already empty.
    void clearRows();
    // True when the name or the subname of any row contains text (case-sensitive substring).
    bool containsText(const QString &text) const;
    // The row's name or subname; empty out of range.
    QString nameAt(int index) const;
    QString subnameAt(int index) const;

private:
    QList<QPair<QString, QString>> m_rows;
};
