// The history list model: its roles as the document reads them, the item count of the paging trigger
// (rows plus date headers), and the notifications of adding and clearing.
#include "views/main/historylistmodel.h"

#include <QSignalSpy>
#include <QtTest>

namespace {
// Only the id and the date are set, because the counting and notification tests depend on nothing
// else.
CallHistoryEntry entry(int id, const QString &date)
{
    CallHistoryEntry e;
    e.id = id;
    e.date = date;
    return e;
}
} // namespace

class TstHistoryListModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rolesByName()
    {
        HistoryListModel model;
        CallHistoryEntry e;
        e.id = 50000;
        e.answered = false;
        e.dialout = true;
        e.main = QStringLiteral("佐藤 花子");
        e.secondary = QStringLiteral("03-1234-5678");
        e.date = QStringLiteral("2024/03/05");
        e.time = QStringLiteral("09:07:02");
        e.lastAction = QStringLiteral("不在着信");
        e.isAbleToCreateContact = true;
        model.addRow(e);

        const QHash<int, QByteArray> names = model.roleNames();
        const QList<QPair<QByteArray, QVariant>> expected{
            {"id", 50000}, {"answered", false}, {"dialout", true}, {"main", e.main}, {"secondary", e.secondary},
            {"startAtDate", e.date}, {"startAtTime", e.time}, {"lastAction", e.lastAction}, {"isNewContact", true}};
        // Comparing the sizes first means the loop below also proves that there is no role name
        // beyond the expected ones.
        QCOMPARE(names.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            const int role = Qt::UserRole + 1 + i; // 257 to 265, in this order
            QCOMPARE(names.value(role), expected.at(i).first);
            QCOMPARE(model.data(model.index(0), role), expected.at(i).second);
        }
        // Only row 0 exists after one addRow, so asking for row 1 must give an invalid QVariant
        // rather than another row's value.
        QVERIFY(!model.data(model.index(1), Qt::UserRole + 1).isValid());
    }

    void totalCountCountsDateHeaders_data()
    {
        QTest::addColumn<QStringList>("dates");
        QTest::addColumn<int>("total");
        QTest::newRow("empty") << QStringList() << 0;
        QTest::newRow("20 calls of one day: 21 items") << QStringList(20, QStringLiteral("2024/03/05")) << 21;
        // Three distinct dates give three headers, plus four rows, for 7.
        QTest::newRow("three days") << QStringList{"2024/03/05", "2024/03/05", "2024/03/04", "2024/03/01"} << 7;
        // Two distinct dates give two headers, plus three rows, for 5. A header counts per
        // distinct date, not per run of equal neighbours.
        QTest::newRow("a date seen again later still has one header")
            << QStringList{"2024/03/05", "2024/03/04", "2024/03/05"} << 5;
        // Empty date strings count as one date: one header plus two rows gives 3.
        QTest::newRow("unparsed start: one empty-date header") << QStringList{"", ""} << 3;
    }
    void totalCountCountsDateHeaders()
    {
        QFETCH(QStringList, dates);
        QFETCH(int, total);
        HistoryListModel model;
        for (int i = 0; i < dates.size(); ++i)
            model.addRow(entry(i, dates.at(i)));
        // The expected total is the rows plus one header for each distinct date.
        QCOMPARE(model.getTotalCount(), total);
    }

    void addAndClearNotify()
    {
        HistoryListModel model;
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        model.clearRows();
        QCOMPARE(removed.count(), 0); // nothing to remove, nothing announced
        model.addRow(entry(1, "2024/03/05"));
        model.addRow(entry(2, "2024/03/05"));
        QCOMPARE(inserted.count(), 2);
        // rowsInserted carries (parent, first, last). The second insertion starts at row 1, so
        // each addRow appends a single row.
        QCOMPARE(inserted.at(1).at(1).toInt(), 1);
        model.clearRows();
        QCOMPARE(removed.count(), 1);
        // rowsRemoved's third argument is the last row removed, so clearing two rows is announced
        // once, as rows 0 to 1.
        QCOMPARE(removed.at(0).at(2).toInt(), 1);
        QCOMPARE(model.rowCount(), 0);
        // The date headers go with the rows, so the paging count drops back to zero.
        QCOMPARE(model.getTotalCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TstHistoryListModel)
#include "tst_historylistmodel.moc"
