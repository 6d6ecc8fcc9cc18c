// A link given to the program's first start, in the real main window against the local service (the
// HTTPS stand-in and kamailio, which routes 0312345678 to a sipp far end): kept while the user is
// signed out, dropped with a log line and a message when the wait runs out, and carried out (the
// INVITE reaches sipp) once the user has signed in through the login screen and the SIP account is
// registered. The process-level cases (a signed-in start with the link, the start-up path itself) are
// in tests/integration/tst_linkdial.cpp.
#include "mainwindowbench.h"
#include "modalanswerer.h"
#include "sipppeer.h"

#include "app/mainwindow.h"
#include "platform/themesource.h"
#include "session/callsession.h"
#include "storage/settingkeys.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QtTest>

#include <linphone/core.h>

namespace {
const QString kNumber = QStringLiteral("0312345678");
const QString kLink = QStringLiteral("tel:0312345678");
} // namespace

class TstStartLink : public QObject {
    Q_OBJECT

    MainWindowBench m_bench;
    std::unique_ptr<SippPeer> m_farEnd;
    std::unique_ptr<QSignalSpy> m_outgoing;

    int invitesReceived() const
    {
        int invites = 0;
        for (const SipTraceMessage &message : m_farEnd->trace().received())
            invites += message.isRequest(QStringLiteral("INVITE"));
        return invites;
    }

private Q_SLOTS:
    void initTestCase()
    {
        ThemeSource::setOverride(false);
        m_farEnd = std::make_unique<SippPeer>(QStringLiteral("uas_answer.xml"));
        m_farEnd->setService(kNumber);
        m_farEnd->setVar(QStringLiteral("hangup_after_ms"), QStringLiteral("1000"));
        QVERIFY2(m_farEnd->start(), qPrintable(m_farEnd->describe()));
        m_bench.kamailio().addRoute(kNumber, m_farEnd->uri());
        QString error;
        QVERIFY2(m_bench.startServices(&error), qPrintable(error));
        m_bench.openWindow({{SettingKeys::termsAlert, QStringLiteral("true")}});
        QCOMPARE(m_bench.window()->screenName(), QStringLiteral("loginview"));
        m_outgoing = std::make_unique<QSignalSpy>(m_bench.window()->callSession(), &CallSession::callOutgoing);
    }

    void cleanupTestCase()
    {
        m_outgoing.reset();
        m_bench.closeWindow();
        ThemeSource::setOverride(std::nullopt);
    }

    void theWaitIsOneMinute()
    {
        QCOMPARE(int(MainWindow::kStartLinkWait.count()), 60000);
    }

    // Signed out for longer than the wait: dropped, logged, and the user told (in Japanese, with the
    // link); signing in afterwards places no call.
    void droppedWhenTheWaitRunsOut()
    {
        ModalAnswerer answerer;
        answerer.answer(QStringLiteral("OK"));
        m_bench.window()->keepStartLink(kLink, std::chrono::milliseconds(1500));
        QCOMPARE(m_bench.window()->pendingStartLink(), kLink);
        QVERIFY(m_bench.logText().contains(QStringLiteral("[MainWindow] start link kept until signed in and registered: ") + kLink));
        QTest::qWait(1000);
        QCOMPARE(answerer.seen().size(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(answerer.seen().size(), 1, 5000);
        QCOMPARE(answerer.seen().first().title, QStringLiteral("確認"));
        QCOMPARE(answerer.seen().first().text, MainWindow::startLinkDroppedText().arg(kLink).arg(2));
        QVERIFY(answerer.seen().first().text.contains(QStringLiteral("実行しませんでした")));
        QVERIFY2(m_bench.logText().contains(
                     QStringLiteral("[MainWindow] start link dropped, not signed in and registered within 2 s: ") + kLink),
                 qPrintable(m_bench.logText().right(2000)));
        QVERIFY(m_bench.window()->pendingStartLink().isEmpty());
        QCOMPARE(m_outgoing->size(), 0);
    }

    // Signed out at start, signed in within the wait (the real one): the call is placed once the SIP
    // account is registered, exactly once.
    void carriedOutAfterSignIn()
    {
        m_bench.window()->keepStartLink(kLink);
        QTest::qWait(1000);
        QCOMPARE(m_outgoing->size(), 0);
        QCOMPARE(m_bench.window()->pendingStartLink(), kLink);
        const int registrations = int(m_bench.registrationStates().size());
        QVERIFY(m_bench.signInThroughTheLoginScreen());
        QVERIFY(m_bench.waitForRegistration(LinphoneRegistrationOk, registrations));
        QTRY_COMPARE_WITH_TIMEOUT(invitesReceived(), 1, 20000);
        const SipTraceMessage invite = m_farEnd->trace().firstReceivedRequest(QStringLiteral("INVITE"));
        QVERIFY2(invite.startLine.startsWith(QStringLiteral("INVITE sip:") + kNumber + QLatin1Char('@')),
                 qPrintable(invite.startLine));
        QTRY_COMPARE_WITH_TIMEOUT(m_outgoing->size(), 1, 5000);
        QVERIFY(m_bench.window()->pendingStartLink().isEmpty());
        QVERIFY(m_bench.logText().contains(QStringLiteral("[MainWindow] start link carried out: ") + kLink));
        // The far end hangs up after a second; nothing else is dialled (the dropped link stays dropped).
        QTRY_VERIFY_WITH_TIMEOUT(m_bench.window()->callSession()->isIdle(), 15000);
        QTest::qWait(500);
        QCOMPARE(m_outgoing->size(), 1);
        QCOMPARE(invitesReceived(), 1);
    }
};

QTEST_MAIN(TstStartLink)
#include "tst_startlink.moc"
