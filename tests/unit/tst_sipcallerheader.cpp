// The engine's pure rules: the PBX's caller header, the registered identity, the redial rule and the
// mailbox that carries requests and tasks to the engine thread.

#include "sip/callerheader.h"
#include "sip/callstatehandler.h"
#include "sip/enginemailbox.h"
#include "sip/sipphone.h"

#include <QtTest>

class TestSipCallerHeader : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parsesCallerHeader_data();
    void parsesCallerHeader();
    void identityText();
    void redialRule_data();
    void redialRule();
    void mailboxRequestsAreOneShot();
    void mailboxTasksAfterCloseAreNotRun();
};

void TestSipCallerHeader::parsesCallerHeader_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QStringList>("expected"); // name, organization, number, requests, aiPhoneNumber, scenarioName
    QTest::addColumn<bool>("error");

    QTest::newRow("no header") << QByteArray() << QStringList{"", "", "", "", "", ""} << false;
    QTest::newRow("all members, UTF-8")
        << QByteArray(u8"{\"name\":\"山田 太郎\",\"organization\":\"株式会社サンプル\",\"number\":\"0312345678\","
                      u8"\"requests\":\"折り返し\",\"aiPhoneNumber\":\"0501234567\",\"scenarioName\":\"代表\"}")
        << QStringList{"山田 太郎", "株式会社サンプル", "0312345678", "折り返し", "0501234567", "代表"} << false;
    QTest::newRow("missing name") << QByteArray("{\"organization\":\"A\"}") << QStringList{"不明", "A", "", "", "", ""}
                                  << false;
    QTest::newRow("empty name") << QByteArray("{\"name\":\"\"}") << QStringList{"不明", "", "", "", "", ""} << false;
    QTest::newRow("members that are not strings")
        << QByteArray("{\"name\":5,\"organization\":null,\"number\":[1]}") << QStringList{"不明", "", "", "", "", ""}
        << false;
    QTest::newRow("not JSON") << QByteArray("{\"name\":") << QStringList{"", "", "", "", "", ""} << true;
}

void TestSipCallerHeader::parsesCallerHeader()
{
    QFETCH(QByteArray, value);
    QFETCH(QStringList, expected);
    QFETCH(bool, error);

    QString errorText;
    const CallerHeader header = parseCallerHeaderValue(value, &errorText);
    QCOMPARE((QStringList{header.name, header.organization, header.number, header.requests, header.aiPhoneNumber,
                          header.scenarioName}),
             expected);
    QCOMPARE(!errorText.isEmpty(), error);
}

void TestSipCallerHeader::identityText()
{
    QCOMPARE(SipPhone::sipIdentity("1001", "S", "5060", "0123456789abcdef0123456789abcdef"),
             QStringLiteral("sip:1001@S:5060;Identifier:0123456789abcdef0123456789abcdef"));
}

void TestSipCallerHeader::redialRule_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("remembered");
    QTest::newRow("ordinary") << "0312345678" << true;
    QTest::newRow("999") << "999" << false;
    QTest::newRow("9990") << "9990" << true;
    QTest::newRow("internal") << "x-internal-1" << false;
    QTest::newRow("Internal (case-sensitive)") << "Internal" << true;
}

void TestSipCallerHeader::redialRule()
{
    QFETCH(QString, number);
    QFETCH(bool, remembered);
    QCOMPARE(worthRedialling(number), remembered);
}

void TestSipCallerHeader::mailboxRequestsAreOneShot()
{
    EngineMailbox mailbox;
    std::vector<LinphoneAddress *> replaced;
    mailbox.postRequests([](PostedRequests &r) { r.accept = true; });
    mailbox.postRequests([](PostedRequests &r) { r.accept = true; r.hangupReason = 3; });
    PostedRequests taken = mailbox.takeRequests(&replaced);
    QVERIFY(taken.accept);
    QCOMPARE(taken.hangupReason, 3);
    QVERIFY(!taken.holdToggle && !taken.reRegister && !taken.blindTransfer && !taken.attendedTransfer);
    QVERIFY(!mailbox.takeRequests(&replaced).any());
    QVERIFY(replaced.empty());
}

void TestSipCallerHeader::mailboxTasksAfterCloseAreNotRun()
{
    EngineMailbox mailbox;
    QList<bool> calls;
    mailbox.postTask([&](bool run) { calls << run; });
    const auto queued = mailbox.close();
    QCOMPARE(int(queued.size()), 1);
    mailbox.postTask([&](bool run) { calls << run; }); // completes at once, not run
    QCOMPARE(calls, QList<bool>{false});
    QVERIFY(mailbox.takeTasks().empty());
}

QTEST_GUILESS_MAIN(TestSipCallerHeader)
#include "tst_sipcallerheader.moc"
