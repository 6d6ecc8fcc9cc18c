/*
 * Exercises StringListModel, a list of name/subname pairs, both from C++ and from script in a QML
 * engine. Each slot builds a fresh model through fill(), so no state carries from one slot to the
 * next. The slots pin the custom role numbers and names, the map that get() returns for rows in
 * and out of range, the case-sensitive substring search of containsText() over both columns, and
 * the rowsInserted/rowsRemoved signals that addRow() and clearRows() emit.
 */
#include "views/common/stringlistmodel.h"

#include <QJSValue>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QtTest>

// The two-string list model behind the documents' combo boxes and small lists.
class TstStringListModel : public QObject {
    Q_OBJECT

private:
    // Two departments where the first name is the beginning of the second, and one with no subname.
    static void fill(StringListModel &model)
    {
        model.addRow(QStringLiteral("営業部"), QStringLiteral("A-1"));
        model.addRow(QStringLiteral("営業部第一課"), QStringLiteral("B-2"));
        model.addRow(QStringLiteral("総務"), QString());
    }

private Q_SLOTS:
    void rolesAndData()
    {
        StringListModel model;
        fill(model);
        const QHash<int, QByteArray> roles = model.roleNames();
        // Roles 257 and 258 are Qt::UserRole + 1 and + 2; the names are the keys script reads, so
        // each number and name must stay paired.
        QCOMPARE(roles.value(257), QByteArray("name"));
        QCOMPARE(roles.value(258), QByteArray("subname"));
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.data(model.index(1), 257).toString(), QStringLiteral("営業部第一課"));
        QCOMPARE(model.data(model.index(1), 258).toString(), QStringLiteral("B-2"));
        // Only the two custom roles carry data; asking for Qt::DisplayRole gives an invalid
        // QVariant.
        QVERIFY(!model.data(model.index(1), Qt::DisplayRole).isValid());
    }

    void get_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QVariantMap>("expected");
        QTest::newRow("first") << 0 << QVariantMap{{"name", "営業部"}, {"subname", "A-1"}};
        QTest::newRow("empty subname") << 2 << QVariantMap{{"name", "総務"}, {"subname", ""}};
        // Any index outside 0..rowCount()-1, negative included, gives an empty map instead of
        // failing.
        QTest::newRow("one past the end") << 3 << QVariantMap();
        QTest::newRow("far past the end") << 5 << QVariantMap();
        QTest::newRow("negative") << -1 << QVariantMap();
    }
    void get()
    {
        QFETCH(int, index);
        QFETCH(QVariantMap, expected);
        StringListModel model;
        fill(model);
        QCOMPARE(model.get(index), expected);
        // For out-of-range rows value() on the empty map is a null QString, so nameAt() must then
        // return an empty string too.
        QCOMPARE(model.nameAt(index), expected.value("name").toString());
    }

    // Documents call get() through the context property and read the keys by name.
    void getFromDocumentScript()
    {
        StringListModel model;
        fill(model);
        QQmlEngine engine;
        engine.globalObject().setProperty("model", engine.newQObject(&model));
        // CppOwnership stops the JavaScript engine from deleting this stack-allocated model, which
        // newQObject would otherwise hand to script ownership.
        QJSEngine::setObjectOwnership(&model, QJSEngine::CppOwnership);
        QCOMPARE(engine.evaluate("model.get(1).name + '/' + model.get(1).subname").toString(),
                 QStringLiteral("営業部第一課/B-2"));
        // An out-of-range get() reaches script as an object with no keys; Object.keys on null or
        // undefined would throw instead.
        QCOMPARE(engine.evaluate("Object.keys(model.get(5)).length").toInt(), 0);
    }

    void containsText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        QTest::newRow("whole name") << "総務" << true;
        QTest::newRow("beginning of a longer name") << "営業部第" << true;
        // Matching is by substring anywhere in a name, not only at its start.
        QTest::newRow("middle of a name") << "第一" << true;
        QTest::newRow("in the subname") << "B-" << true;
        QTest::newRow("absent") << "経理" << false;
        // The search is case-sensitive: "b-2" does not find the subname "B-2".
        QTest::newRow("other case") << "b-2" << false;
        QTest::newRow("longer than any row") << "営業部第一課長" << false;
    }
    void containsText()
    {
        QFETCH(QString, text);
        QFETCH(bool, expected);
        StringListModel model;
        fill(model);
        QCOMPARE(model.containsText(text), expected);
    }

    void notifications()
    {
        StringListModel model;
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);

        // Clearing a model that is already empty must emit no rowsRemoved at all.
        model.clearRows();
        QCOMPARE(removed.count(), 0);

        fill(model);
        QCOMPARE(inserted.count(), 3);
        // rowsInserted carries (parent, first, last); rows are appended one at a time, so the
        // third addRow reports first = last = 2.
        QCOMPARE(inserted.last().at(1).toInt(), 2);
        QCOMPARE(inserted.last().at(2).toInt(), 2);

        model.clearRows();
        QCOMPARE(removed.count(), 1);
        // A single rowsRemoved signal covers the whole range 0..2, not one signal per row.
        QCOMPARE(removed.first().at(1).toInt(), 0);
        QCOMPARE(removed.first().at(2).toInt(), 2);
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(model.get(0).isEmpty());
        QVERIFY(!model.containsText(QStringLiteral("営業")));
    }
};

QTEST_GUILESS_MAIN(TstStringListModel)
#include "tst_stringlistmodel.moc"
