#pragma once

#include "api/callhistoryentry.h"

#include <QAbstractListModel>
#include <QList>

// The rows of the call history list (one per call, in server order). The document groups them into
// date sections by `startAtDate`. GUI thread.
class HistoryListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Roles {
        IdRole = Qt::UserRole + 1,
        AnsweredRole,
        DialoutRole,
        MainRole,
        SecondaryRole,
        StartAtDateRole,
        StartAtTimeRole,
        LastActionRole,
        IsNewContactRole,
    };

    explicit HistoryListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The number of list items the document shows: the rows plus one date header per distinct date.
    // The document's paging trigger counts in these items.
    Q_INVOKABLE int getTotalCount() const;

    void addRow(const CallHistoryEntry &entry);
    // Removes every row in one remove notification; nothing when already empty.
    void clearRows();

private:
    QList<CallHistoryEntry> m_rows;
};
