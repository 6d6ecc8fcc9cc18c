#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>

// The rows of the online status picker: the status section and the duration section, each row with its
// icon for both colour schemes, its name, an optional second line (the end of the active status), the
// section heading, a tick and whether the icon is the large one. GUI thread.
class OnlineStatusListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Roles {
        LightImageRole = Qt::UserRole + 1,
        DarkImageRole,
        NameRole,
        StatusRole,
        SectionRole,
        IsCheckRole,
        IsBigImageRole, // Qt::UserRole + 7
    };

    struct Row {
        QString lightImage;
        QString darkImage;
        QString name;
        QString status;
        QString section;
        bool isCheck = false;
        bool isBigImage = false;
    };

    explicit OnlineStatusListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void appendRow(const Row &row);
    // Removes every row in one remove notification; nothing when already empty.
    void removeAllRows();
    // The row at index; a default row out of range.
    Row rowAt(int index) const;

private:
    QList<Row> m_rows;
};
