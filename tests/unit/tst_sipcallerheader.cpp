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
    QTest::addColumn<QStringList>("ignored"); // the log lines for what a valid value loses

    QTest::newRow("no header") << QByteArray() << QStringList{"", "", "", "", "", ""} << false << QStringList();
    QTest::newRow("all members, UTF-8")
        << QByteArray(u8"{\"name\":\"山田 太郎\",\"organization\":\"株式会社サンプル\",\"number\":\"0312345678\","
                      u8"\"requests\":\"折り返し\",\"aiPhoneNumber\":\"0501234567\",\"scenarioName\":\"代表\"}")
        << QStringList{"山田 太郎", "株式会社サンプル", "0312345678", "折り返し", "0501234567", "代表"} << false
        << QStringList();
    QTest::newRow("missing name") << QByteArray("{\"organization\":\"A\"}") << QStringList{"不明", "A", "", "", "", ""}
                                  << false << QStringList();
    QTest::newRow("empty name") << QByteArray("{\"name\":\"\"}") << QStringList{"不明", "", "", "", "", ""} << false
                                << QStringList();
    QTest::newRow("members that are not strings")
        << QByteArray("{\"name\":5,\"organization\":null,\"number\":[1],\"requests\":{},\"aiPhoneNumber\":true,"
                      "\"scenarioName\":\"S\"}")
        << QStringList{"不明", "", "", "", "", "S"} << false
        << QStringList{"[SipPhone] caller header member name is no text, ignored",
                       "[SipPhone] caller header member organization is no text, ignored",
                       "[SipPhone] caller header member number is no text, ignored",
                       "[SipPhone] caller header member requests is no text, ignored",
                       "[SipPhone] caller header member aiPhoneNumber is no text, ignored"};
    QTest::newRow("array") << QByteArray("[\"山田\"]") << QStringList{"不明", "", "", "", "", ""} << false
                           << QStringList{"[SipPhone] caller header is no JSON object, ignored"};
    QTest::newRow("not JSON") << QByteArray("{\"name\":") << QStringList{"", "", "", "", "", ""} << true
                              << QStringList();
    QTest::newRow("markup is text") << QByteArray("{\"name\":\"<img src=http://127.0.0.1:9/x.png>\"}")
                                    << QStringList{"<img src=http://127.0.0.1:9/x.png>", "", "", "", "", ""} << false
                                    << QStringList();
    QTest::newRow("invalid UTF-8") << QByteArray("{\"name\":\"\xff\xfe\xc3\"}") << QStringList{"", "", "", "", "", ""}
                                   << true << QStringList();
}

void TestSipCallerHeader::parsesCallerHeader()
{
    QFETCH(QByteArray, value);
    QFETCH(QStringList, expected);
    QFETCH(bool, error);
    QFETCH(QStringList, ignored);

    QString errorText;
    QStringList ignoredLines{"left from before"};
    const CallerHeader header = parseCallerHeaderValue(value, &errorText, &ignoredLines);
    QCOMPARE((QStringList{header.name, header.organization, header.number, header.requests, header.aiPhoneNumber,
                          header.scenarioName}),
             expected);
    QCOMPARE(!errorText.isEmpty(), error);
    QCOMPARE(ignoredLines, ignored);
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
