// The engine stays reachable: after a network change or the machine's sleep it registers again at
// once, a failing registration is retried after 1, 2, 4 ... 30 s, the status bar follows both ways,
// and a call in progress outlives a network drop.
//
// Real parts only, in a network of the test's own: the test process moves into a network namespace
// of its own (the phone's side) and makes a second one (the server's side), joined by a veth pair
// (10.77.0.2 here, 10.77.0.1 there). kamailio and the sipp callers run on the server's side; the
// engine takes the link down and up, changes its address, loses its route to the registrar. The
// login manager's sleep signal comes from a stand-in on a private system bus (dbus-daemon started
// here, DBUS_SYSTEM_BUS_ADDRESS). Nothing reaches any address outside these namespaces.
//
// The durations are the ones the behaviour is about (a link down for 30 s, a registrar away for
// 60 s), so the whole run takes about two and a half minutes.

#include "enginefixture.h"
#include "kamailioserver.h"
#include "privatenetwork.h"
#include "screenshots.h"
#include "sipppeer.h"

#include "platform/networkwatch.h"
#include "session/callsession.h"
#include "sip/sipphonetexts.h"
#include "views/calls/statusbar.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QQuickItem>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <linphone/core.h>

namespace {
const QString kUser = QStringLiteral("1001");
const QString kPassword = QStringLiteral("reach-pw");
const QString kAccountName = QStringLiteral("受付 一郎");
const QString kLogindService = QStringLiteral("org.freedesktop.login1");
const QString kLogindPath = QStringLiteral("/org/freedesktop/login1");
const QString kLogindInterface = QStringLiteral("org.freedesktop.login1.Manager");
// The deadline the behaviour promises: a REGISTER on the wire this soon after the event.
constexpr qint64 kRegisterDeadlineMs = 2000;

// The engine's core configuration here: as the loopback tests' but bound to every address of the
// phone's side (its only addresses are the loopback's and the veth's).
QByteArray namespaceLinphonerc()
{
    QByteArray rc = EngineFixture::loopbackLinphonerc();
    rc.replace("bind_address=127.0.0.1\n", "");
    return rc;
}

QStringList ip(std::initializer_list<const char *> words)
{
    QStringList list;
    for (const char *word : words)
        list << QString::fromLatin1(word);
    return list;
}
} // namespace

class TestSipReachability : public QObject {
    Q_OBJECT

    NamespacePair m_network;
    KamailioServer m_kamailio;
    QTemporaryDir m_busDir;
    QProcess m_bus;
    QString m_busAddress;

    // The REGISTER requests kamailio has received: the Contact of each, in order.
    QStringList registerContacts()
    {
        static const QRegularExpression line(QStringLiteral("register contact (\\S+) expires"));
        QStringList contacts;
        auto matches = line.globalMatch(m_kamailio.log());
        while (matches.hasNext())
            contacts << matches.next().captured(1);
        return contacts;
    }
    // Waits until kamailio has received more than `count` REGISTERs; the time waited or -1.
    qint64 waitForRegisterAfter(int count, int timeoutMs, const QString &contactPart = QString())
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < timeoutMs) {
            const QStringList contacts = registerContacts();
            for (int i = count; i < contacts.size(); ++i) {
                if (contacts.at(i).contains(contactPart))
                    return waited.elapsed();
            }
            QTest::qWait(5);
        }
        return -1;
    }

    // The phone's link carries its usual address (up and running: a veth reports its carrier a moment
    // after it was set up). An engine created before would see that as a change of the network.
    bool waitForUsualLink()
    {
        const QString usual = QStringLiteral("address %1 %2")
                                  .arg(QString::fromLatin1(NamespacePair::phoneLink),
                                       QString::fromLatin1(NamespacePair::phoneAddress));
        return QTest::qWaitFor([&] { return NetworkWatch::describeNetwork().contains(usual); }, 10000);
    }

    // A registered engine on the phone's side.
    bool startRegistered(EngineFixture &engine)
    {
        QFile rc(engine.dataDir() + QStringLiteral("/linphonerc"));
        if (!rc.open(QIODevice::WriteOnly) || rc.write(namespaceLinphonerc()) < 0)
            return false;
        rc.close();
        engine.signIn(m_kamailio, kUser, kPassword, kAccountName);
        return engine.startEngine() && engine.waitForRegistration(LinphoneRegistrationOk, 10000);
    }

    // An INVITE to the account through kamailio from the server's side; true when it rang the engine
    // (the engine then declines it and the caller sees the 603).
    bool callRings(EngineFixture &engine)
    {
        SippPeer caller(QStringLiteral("uac_incoming_call.xml"));
        caller.setHost(QString::fromLatin1(NamespacePair::serverAddress), m_network.childSetup());
        caller.setService(kUser);
        caller.setRemote(m_kamailio.port());
        const int from = engine.events().size();
        if (!caller.start())
            return false;
        if (engine.waitForEvent(LinphoneCallStateIncomingReceived, 10000, from) < 0) {
            qWarning("%s", qPrintable(caller.describe()));
            return false;
        }
        engine.phone()->requestHangup(LinphoneReasonDeclined);
        return caller.waitForFinished(20000) && caller.trace().receivedStatusCodes().contains(603);
    }

    void announceSleep(bool start)
    {
        QDBusConnection logind = QDBusConnection::connectToBus(m_busAddress, QStringLiteral("logind"));
        QDBusMessage signal =
            QDBusMessage::createSignal(kLogindPath, kLogindInterface, QStringLiteral("PrepareForSleep"));
        signal << start;
        QVERIFY(logind.send(signal));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_network.setUp());
        m_kamailio.setHost(QString::fromLatin1(NamespacePair::serverAddress), m_network.childSetup());
        m_kamailio.addUser(kUser, kPassword);
        m_kamailio.setDebug(true);
        QVERIFY2(m_kamailio.start(), qPrintable(m_kamailio.describe()));
        QVERIFY(waitForUsualLink());

        // The private system bus, before the first engine (its sleep watch connects when created),
        // with the stand-in login manager's name taken.
        m_bus.start(
            QStringLiteral("dbus-daemon"),
            {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
             QStringLiteral("--address=unix:path=") + m_busDir.filePath(QStringLiteral("system_bus"))});
        QVERIFY(m_bus.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(m_bus.canReadLine() || m_bus.waitForReadyRead(100), 10000);
        m_busAddress = QString::fromLatin1(m_bus.readLine().trimmed());
        QVERIFY2(m_busAddress.startsWith(QStringLiteral("unix:")), qPrintable(m_busAddress));
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_busAddress.toLatin1());
        QDBusConnection logind = QDBusConnection::connectToBus(m_busAddress, QStringLiteral("logind"));
        QVERIFY(logind.isConnected());
        QVERIFY(logind.registerService(kLogindService));
    }

    void cleanupTestCase()
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("logind"));
        m_kamailio.stop();
        m_bus.terminate();
        m_bus.waitForFinished(5000);
    }

    void cleanup()
    {
        // Each case starts from the phone's usual address and a reachable registrar.
        m_network.ipOnPhone(ip({"link", "set", NamespacePair::phoneLink, "up"}));
        const QString usual = QString::fromLatin1(NamespacePair::phoneAddress) + QStringLiteral("/24");
        QProcess check;
        check.start(QStringLiteral("ip"), ip({"-4", "-o", "addr", "show", "dev", NamespacePair::phoneLink}));
        check.waitForFinished();
        const QString addresses = QString::fromLatin1(check.readAll());
        // The other address first: removing a primary address removes the secondary ones with it.
        if (addresses.contains(QStringLiteral("10.77.0.3/24")))
            m_network.ipOnPhone(ip({"addr", "del", "10.77.0.3/24", "dev", NamespacePair::phoneLink}));
        if (!addresses.contains(usual + QLatin1Char(' ')))
            m_network.ipOnPhone({QStringLiteral("addr"), QStringLiteral("add"), usual, QStringLiteral("dev"),
                                 QString::fromLatin1(NamespacePair::phoneLink)});
        QVERIFY(waitForUsualLink());
        QTest::qWait(NetworkWatch::kSettleMs * 2);
    }

    // The link is down for 30 s: the engine keeps trying (and failing) meanwhile; a REGISTER reaches
    // kamailio within 2 s of the link coming up, and a call through kamailio right after rings.
    void linkDownThenUp()
    {
        EngineFixture engine;
        QVERIFY(startRegistered(engine));
        QVERIFY(m_network.ipOnPhone(ip({"link", "set", NamespacePair::phoneLink, "down"})));
        const int failuresBefore =
            engine.registrations().count({int(LinphoneRegistrationFailed), kAccountName});
        QTest::qWait(30000);
        QVERIFY2(engine.registrations().count({int(LinphoneRegistrationFailed), kAccountName}) >
                     failuresBefore,
                 "the registration did not fail while the link was down");

        const int before = registerContacts().size();
        QVERIFY(m_network.ipOnPhone(ip({"link", "set", NamespacePair::phoneLink, "up"})));
        const qint64 waited = waitForRegisterAfter(before, 10000);
        QVERIFY2(waited >= 0 && waited <= kRegisterDeadlineMs,
                 qPrintable(QStringLiteral("REGISTER after %1 ms").arg(waited)));
        qInfo("link up -> REGISTER at kamailio: %lld ms", waited);
        QVERIFY(engine.waitForRegistration(LinphoneRegistrationOk, 5000, engine.registrations().size() - 1) ||
                engine.registrations().last().first == LinphoneRegistrationOk);
        QVERIFY(callRings(engine));
        QVERIFY(engine.logText().contains(SipPhoneTexts::logReconnect));
    }

    // The old address goes and a new one comes: the next REGISTER carries the new contact within 2 s,
    // and the next call rings at the new address.
    void addressChanges()
    {
        EngineFixture engine;
        QVERIFY(startRegistered(engine));
        QVERIFY(registerContacts().last().contains(QString::fromLatin1(NamespacePair::phoneAddress)));
        const int before = registerContacts().size();
        QVERIFY(m_network.ipOnPhone({QStringLiteral("addr"), QStringLiteral("del"),
                                     QString::fromLatin1(NamespacePair::phoneAddress) + QStringLiteral("/24"),
                                     QStringLiteral("dev"), QString::fromLatin1(NamespacePair::phoneLink)}));
        QVERIFY(m_network.ipOnPhone(ip({"addr", "add", "10.77.0.3/24", "dev", NamespacePair::phoneLink})));
        const qint64 waited = waitForRegisterAfter(before, 10000, QStringLiteral("@10.77.0.3:"));
        QVERIFY2(waited >= 0 && waited <= kRegisterDeadlineMs,
                 qPrintable(QStringLiteral("REGISTER with the new contact after %1 ms; contacts %2")
                                .arg(waited)
                                .arg(registerContacts().mid(before).join(QLatin1Char(' ')))));
        qInfo("new address -> REGISTER with the new contact: %lld ms", waited);
        QVERIFY(engine.waitFor([&] { return engine.registrations().last().first == LinphoneRegistrationOk; },
                               5000));
        QVERIFY(callRings(engine));
    }

    // The login manager's PrepareForSleep(false): a REGISTER within 2 s. PrepareForSleep(true) sends
    // nothing (a short sleep keeps the registration).
    void wakeFromSleep()
    {
        EngineFixture engine;
        QVERIFY(startRegistered(engine));
        QTest::qWait(300); // the first registration's requests are all in

        int before = registerContacts().size();
        announceSleep(true);
        QCOMPARE(waitForRegisterAfter(before, 3000), qint64(-1));
        QVERIFY(engine.logText().contains(SipPhoneTexts::logGoingToSleep));

        before = registerContacts().size();
        announceSleep(false);
        const qint64 waited = waitForRegisterAfter(before, 10000);
        QVERIFY2(waited >= 0 && waited <= kRegisterDeadlineMs,
                 qPrintable(QStringLiteral("REGISTER after %1 ms").arg(waited)));
        qInfo("PrepareForSleep(false) -> REGISTER at kamailio: %lld ms", waited);
        QVERIFY(engine.logText().contains(SipPhoneTexts::logWokeUp));
    }

    // The registrar is unreachable for 60 s (the phone's kernel refuses every datagram to it, a rule the
    // network watch does not see): the attempts follow 1, 2, 4, 8, 16, 30 s, the status bar says the
    // phone is not connected, and once the registrar is back the next scheduled attempt registers and
    // the status bar says so, without any user action.
    void registrarUnreachable()
    {
        const QString registrar = QString::fromLatin1(NamespacePair::serverAddress) + QStringLiteral("/32");
        QVERIFY(m_network.ipOnPhone({QStringLiteral("rule"), QStringLiteral("add"), QStringLiteral("to"),
                                     registrar, QStringLiteral("unreachable")}));
        auto removeRule = qScopeGuard([&] {
            m_network.ipOnPhone({QStringLiteral("rule"), QStringLiteral("del"), QStringLiteral("to"),
                                 registrar, QStringLiteral("unreachable")});
        });

        EngineFixture engine;
        QFile rc(engine.dataDir() + QStringLiteral("/linphonerc"));
        QVERIFY(rc.open(QIODevice::WriteOnly) && rc.write(namespaceLinphonerc()) > 0);
        rc.close();
        engine.signIn(m_kamailio, kUser, kPassword, kAccountName);

        QElapsedTimer clock;
        clock.start();
        QList<QPair<int, qint64>> states; // registration states and when they came
        QObject recorder;                 // ends the recording before `states` goes
        QVERIFY(engine.startEngine());
        connect(engine.phone(), &SipPhone::signal_registration_state, &recorder, [&](int state, const QString &) {
            states.append({state, clock.elapsed()});
        });
        CallSession calls(engine.phone());
        StatusBar bar(nullptr, nullptr, &calls);
        bar.resize(400, StatusBar::kHeight);
        bar.show();

        QVERIFY(engine.waitForRegistration(LinphoneRegistrationFailed, 5000));
        const qint64 firstFailure = clock.elapsed();
        QTRY_COMPARE_WITH_TIMEOUT(bar.rootObject()->property("registerMode").toInt(),
                                  int(LinphoneRegistrationFailed), 5000);
        QCOMPARE(bar.rootObject()->property("registerString").toString(),
                 QStringLiteral("接続に失敗しました") + kAccountName);
        QVERIFY(Screenshots::save(&bar, QStringLiteral("statusbar_registrar_unreachable"), 200));

        const int before = registerContacts().size();
        QTest::qWait(int(60000 - (clock.elapsed() - firstFailure)));
        removeRule.dismiss();
        QVERIFY(m_network.ipOnPhone({QStringLiteral("rule"), QStringLiteral("del"), QStringLiteral("to"),
                                     registrar, QStringLiteral("unreachable")}));
        const qint64 back = clock.elapsed();
        QCOMPARE(registerContacts().size(), before); // nothing reached kamailio meanwhile
        QVERIFY(engine.waitForRegistration(LinphoneRegistrationOk, 35000));
        QTRY_COMPARE_WITH_TIMEOUT(bar.rootObject()->property("registerMode").toInt(),
                                  int(LinphoneRegistrationOk), 5000);
        QCOMPARE(bar.rootObject()->property("registerString").toString(),
                 QStringLiteral("接続済み") + kAccountName);
        QVERIFY(Screenshots::save(&bar, QStringLiteral("statusbar_registrar_back"), 200));

        // The attempts: each Progress that does not follow another within half a second (the stack
        // itself tries once more at once after the first failure, and the bar's own refresh at start).
        QList<qint64> attempts;
        for (const auto &state : states) {
            if (state.first == LinphoneRegistrationProgress && state.second > firstFailure + 500 &&
                (attempts.isEmpty() || state.second - attempts.last() > 500))
                attempts << state.second;
        }
        const QList<qint64> expected{1000, 3000, 7000, 15000, 31000, 61000}; // after the first failure
        QString timeline;
        for (qint64 at : attempts)
            timeline += QString::number(at - firstFailure) + QLatin1Char(' ');
        QVERIFY2(attempts.size() == expected.size(), qPrintable(timeline));
        for (int i = 0; i < expected.size(); ++i)
            QVERIFY2(qAbs(attempts.at(i) - firstFailure - expected.at(i)) <= 500, qPrintable(timeline));
        // The registrar saw the last attempt, the one the back-off made after it came back.
        const qint64 arrival = waitForRegisterAfter(before, 1000);
        QVERIFY(arrival >= 0);
        qInfo("attempts after the first failure (ms): %s; registrar back at %lld ms", qPrintable(timeline),
              back - firstFailure);
    }

    // A call is up when the link goes down for 5 s: the program does not end it; the log says what
    // happened; the far end ends it later with its BYE, and the engine never sent one.
    void callSurvivesNetworkDrop()
    {
        EngineFixture engine;
        QVERIFY(startRegistered(engine));
        SippPeer caller(QStringLiteral("uac_incoming_call.xml"));
        caller.setHost(QString::fromLatin1(NamespacePair::serverAddress), m_network.childSetup());
        caller.setService(kUser);
        caller.setRemote(m_kamailio.port());
        caller.setVar(QStringLiteral("hangup_after_ms"), QStringLiteral("12000"));
        caller.setTimeoutSeconds(60);
        QVERIFY(caller.start());
        QVERIFY(engine.waitForEvent(LinphoneCallStateIncomingReceived) >= 0);
        engine.phone()->requestAccept();
        QVERIFY(engine.waitForEvent(LinphoneCallStateStreamsRunning) >= 0);

        const int eventsBefore = engine.events().size();
        QVERIFY(m_network.ipOnPhone(ip({"link", "set", NamespacePair::phoneLink, "down"})));
        QTest::qWait(5000);
        QVERIFY(m_network.ipOnPhone(ip({"link", "set", NamespacePair::phoneLink, "up"})));
        for (int i = eventsBefore; i < engine.events().size(); ++i)
            QVERIFY2(!engine.events().at(i).ended(), "the call ended while the link was down");
        QVERIFY(
            engine.logText().contains(QStringLiteral("call in progress kept through the network change")));
        // Registered again (the event loop runs meanwhile: the network watch lives on this thread).
        QVERIFY(engine.waitFor([&] { return engine.registrations().last().first == LinphoneRegistrationOk; },
                               5000));

        QVERIFY2(caller.waitForFinished(40000), qPrintable(caller.describe()));
        QVERIFY(engine.waitForEvent(LinphoneCallStateEnd, 10000, eventsBefore) >= 0);
        QVERIFY2(caller.trace().receivedRequests(QStringLiteral("BYE")).isEmpty(),
                 qPrintable(caller.describe()));
    }
};

int main(int argc, char *argv[])
{
    // Before any thread exists: every later thread (the engine's too) lives on the phone's side.
    if (!PrivateNetwork::enterOwnNamespace("tst_sipreachability"))
        return 2;
    QApplication app(argc, argv);
    TestSipReachability test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sipreachability.moc"
