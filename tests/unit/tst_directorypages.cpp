// The bookkeeping of a directory load: the first page alone, then the rest together in page order
// with at most six under way; entries in page order whatever order the answers come in; one repeat of
// a failed page; an empty page ending the asking; a short total answered page by page.
#include "api/directorypages.h"

#include <QtTest>

#include <algorithm>
#include <numeric>

namespace {
// A page of `count` entries whose ids number the entries from the directory's start.
DirectoryEntryList page(int number, int count)
{
    DirectoryEntryList entries;
    for (int i = 0; i < count; ++i) {
        DirectoryEntry entry;
        entry.id = (number - 1) * DirectoryPages::kPageSize + i + 1;
        entries.append(entry);
    }
    return entries;
}

QList<int> ids(const DirectoryEntryList &entries)
{
    QList<int> result;
    for (const DirectoryEntry &entry : entries)
        result.append(entry.id);
    return result;
}

QList<int> oneTo(int n)
{
    QList<int> result(n);
    std::iota(result.begin(), result.end(), 1);
    return result;
}
} // namespace

class TestDirectoryPages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // total 230: 12 pages, the last with 10 entries. The answers come back in `answerOrder` (page
    // numbers) as far as they are under way; the entries still come out in directory order.
    void entriesInPageOrder_data()
    {
        QTest::addColumn<QList<int>>("answerOrder");
        QTest::newRow("in order") << QList<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
        QTest::newRow("newest first") << QList<int>{7, 6, 5, 4, 3, 2, 12, 11, 10, 9, 8};
        QTest::newRow("second page last") << QList<int>{3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 2};
    }
    void entriesInPageOrder()
    {
        QFETCH(QList<int>, answerOrder);
        DirectoryPages pages;
        QCOMPARE(pages.pagesToSend(), QList<int>{1});
        QVERIFY(pages.pagesToSend().isEmpty()); // nothing more before the total is known
        pages.received(1, 230, page(1, 20));
        QList<int> underWay = pages.pagesToSend();
        QCOMPARE(underWay, (QList<int>{2, 3, 4, 5, 6, 7}));
        QList<int> asked = underWay;
        // Each step answers the next page of answerOrder that is under way, else the earliest one.
        while (!underWay.isEmpty()) {
            int number = underWay.first();
            for (const int wanted : std::as_const(answerOrder)) {
                if (underWay.contains(wanted)) {
                    number = wanted;
                    break;
                }
            }
            answerOrder.removeOne(number);
            underWay.removeOne(number);
            pages.received(number, 230, page(number, number == 12 ? 10 : 20));
            const QList<int> more = pages.pagesToSend();
            underWay += more;
            asked += more;
            QVERIFY(underWay.size() <= DirectoryPages::kMaxInFlight);
        }
        // Every page once, asked for in page order.
        QCOMPARE(asked, (QList<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
        QVERIFY(pages.complete());
        QCOMPARE(pages.emptyPage(), 0);
        QCOMPARE(ids(pages.takeEntries()), oneTo(230));
    }

    // A failed page is asked for again before any page not yet asked for; a second failure of the
    // same page fails the load, with what arrived in page order.
    void aPageIsRepeatedOnce()
    {
        DirectoryPages pages;
        pages.pagesToSend();
        pages.received(1, 200, page(1, 20));
        QCOMPARE(pages.pagesToSend(), (QList<int>{2, 3, 4, 5, 6, 7}));
        QVERIFY(pages.failed(3));
        QCOMPARE(pages.pagesToSend(), QList<int>{3});
        pages.received(2, 0, page(2, 20));
        QCOMPARE(pages.pagesToSend(), QList<int>{8});
        QVERIFY(pages.failed(4));
        QCOMPARE(pages.pagesToSend(), QList<int>{4});
        QVERIFY(pages.failed(3) == false); // its second failure
        QVERIFY(!pages.complete());
        QCOMPARE(ids(pages.takeEntries()), oneTo(40));

        // Different pages failing once each do not fail the load.
        DirectoryPages other;
        other.pagesToSend();
        other.received(1, 60, page(1, 20));
        QCOMPARE(other.pagesToSend(), (QList<int>{2, 3}));
        QVERIFY(other.failed(2));
        QVERIFY(other.failed(3));
        QCOMPARE(other.pagesToSend(), (QList<int>{2, 3}));
        other.received(3, 0, page(3, 20));
        other.received(2, 0, page(2, 20));
        QVERIFY(other.complete());
        QCOMPARE(ids(other.takeEntries()), oneTo(60));
    }

    // What the server's pages say when they do not add up to the total.
    void shortPages_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<QList<int>>("sizes"); // entries of page 1, 2, ... as the server answers them
        QTest::addColumn<QList<int>>("asked"); // the pages asked for, in order
        QTest::addColumn<int>("emptyPage");

        QTest::newRow("no entries: one page") << 0 << QList<int>{0} << QList<int>{1} << 0;
        QTest::newRow("exactly one page") << 20 << QList<int>{20} << QList<int>{1} << 0;
        // The server claims 45 but has 5: the planned pages come back empty and nothing more is asked.
        QTest::newRow("total never reached") << 45 << QList<int>{5, 0, 0} << QList<int>{1, 2, 3} << 2;
        // A huge total with an empty second page: no page is asked for after the six under way.
        QTest::newRow("huge total, empty pages") << 2000000000 << QList<int>{20, 0, 0, 0, 0, 0, 0}
                                                 << QList<int>{1, 2, 3, 4, 5, 6, 7} << 2;
        // Items that are no entries make the pages short of 45: one more page after the planned ones,
        // then its empty successor ends it.
        QTest::newRow("short pages: one more") << 45 << QList<int>{19, 19, 5, 1, 0} << QList<int>{1, 2, 3, 4, 5} << 5;
    }
    void shortPages()
    {
        QFETCH(int, total);
        QFETCH(QList<int>, sizes);
        QFETCH(QList<int>, asked);
        QFETCH(int, emptyPage);
        DirectoryPages pages;
        QList<int> sent;
        QList<int> underWay = pages.pagesToSend();
        sent += underWay;
        while (!underWay.isEmpty()) {
            const int number = underWay.takeFirst();
            pages.received(number, total, page(number, sizes.value(number - 1)));
            const QList<int> more = pages.pagesToSend();
            underWay += more;
            sent += more;
        }
        QCOMPARE(sent, asked);
        QVERIFY(pages.complete());
        QCOMPARE(pages.emptyPage(), emptyPage);
        int expected = 0;
        for (const int size : std::as_const(sizes))
            expected += size;
        QCOMPARE(pages.takeEntries().size(), expected);
    }
};

QTEST_APPLESS_MAIN(TestDirectoryPages)
#include "tst_directorypages.moc"
