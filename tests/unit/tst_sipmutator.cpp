// The mutation campaign's generator: a round is made again from its seed and index alone (a failure
// found after a million rounds is replayed without them), rounds differ, and every datagram fits UDP.

#include "sipcorpus.h"
#include "sipmutator.h"

#include <QtTest>

class TestSipMutator : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void roundsComeAgainFromSeedAndIndex();
};

void TestSipMutator::roundsComeAgainFromSeedAndIndex()
{
    const QList<SipCorpus::Message> corpus = SipCorpus::messages({5060, 40000, "t"});
    QSet<QByteArray> distinct;
    for (quint64 index = 0; index < 2000; ++index) {
        const SipMutator::Round first = SipMutator(42, index).round(corpus);
        const SipMutator::Round again = SipMutator(42, index).round(corpus);
        QCOMPARE(again.operations, first.operations);
        QCOMPARE(again.datagrams.size(), first.datagrams.size());
        for (int i = 0; i < first.datagrams.size(); ++i) {
            QCOMPARE(again.datagrams.at(i).bytes, first.datagrams.at(i).bytes);
            QVERIFY(first.datagrams.at(i).bytes.size() <= SipMutator::kMaxDatagram);
        }
        distinct.insert(first.datagrams.first().bytes);
    }
    // Another seed makes other rounds.
    QVERIFY(SipMutator(43, 7).round(corpus).datagrams.first().bytes != SipMutator(42, 7).round(corpus).datagrams.first().bytes);
    // Nearly every round is new (a mutation may leave a message as it was, rarely).
    QVERIFY2(distinct.size() > 1900, qPrintable(QString::number(distinct.size())));
}

QTEST_GUILESS_MAIN(TestSipMutator)
#include "tst_sipmutator.moc"
