// The engine's lifecycle and registration against kamailio and a sipp registrar on 127.0.0.1.

#include "enginefixture.h"
#include "kamailioserver.h"
#include "sipppeer.h"

#include "storage/settingkeys.h"
#include "storage/settingsstore.h"

#include <QDir>
#include <QRegularExpression>
#include <QtTest>

#include <linphone/core.h>

namespace {
const QString kUser = QStringLiteral("1001");
const QString kPassword = QStringLiteral("pw1001");
const QString kAccountName = QStringLiteral("山田 太郎");

// The registration state of the default proxy, read on the engine thread.
int proxyState(SipPhone *phone)
{
    return phone->runOnEngine([phone]() -> int {
        LinphoneProxyConfig *proxy = linphone_core_get_default_proxy_config(phone->core());
        return proxy ? int(linphone_proxy_config_get_state(proxy)) : -1;
    });
}
} // namespace

class TestSipRegistration : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void signedOutThenSignInThenSignOut();
    void wrongPasswordFails();
    void identityAndExpiresOnTheWire();
    void coreLogFollowsDebugSwitch();
    void processWideInstanceUsesInstalledConfig();

private:
    KamailioServer m_server;
};

void TestSipRegistration::initTestCase()
{
    m_server.addUser(kUser, kPassword);
    QVERIFY2(m_server.start(), qPrintable(m_server.describe()));
}

void TestSipRegistration::signedOutThenSignInThenSignOut()
{
    EngineFixture engine;
    QVERIFY(engine.startEngine());

    // Signed out: the loop runs, tasks are served, nothing registers.
    QCOMPARE(proxyState(engine.phone()), -1);
    QCOMPARE(engine.phone()->phoneRunAble(), 1);
    QCOMPARE(engine.registrations().size(), 0);

    // The creation steps are logged in order; the configuration is the data directory's, which holds
    // the credentials and is readable by the user only.
    const QString log = engine.logText();
    const QStringList expected = {
        QStringLiteral("before set core log"),
        QStringLiteral("Windows desktop app version:1.1.8"),
        QStringLiteral("before core new"),
        QStringLiteral("config_path : ") + engine.dataDir() + QStringLiteral("/linphonerc"),
        QStringLiteral("after core new"),
        QStringLiteral("before get devices"),
        QStringLiteral("complete get devices"),
        QStringLiteral("complete set mic gain db"),
        QStringLiteral("[SipPhone]  run"),
    };
    int at = 0;
    for (const QString &line : expected) {
        const int found = log.indexOf(QStringLiteral("] ") + line + QLatin1Char('\n'), at);
        QVERIFY2(found >= 0, qPrintable(QStringLiteral("missing or out of order: ") + line + QLatin1Char('\n') + log));
        at = found;
    }

    // Sign-in: the posted re-register is served before the tasks of the same loop turn, so the
    // REGISTER is under way when the task runs.
    engine.signIn(m_server, kUser, kPassword, kAccountName);
    engine.phone()->requestReRegister();
    const int state = proxyState(engine.phone());
    QVERIFY2(state == LinphoneRegistrationProgress || state == LinphoneRegistrationOk, qPrintable(QString::number(state)));
    QVERIFY(engine.waitForRegistration(LinphoneRegistrationOk));
    QCOMPARE(engine.registrations().first(), qMakePair(int(LinphoneRegistrationProgress), kAccountName));
    QCOMPARE(engine.registrations().last(), qMakePair(int(LinphoneRegistrationOk), kAccountName));
    QVERIFY(engine.logText().contains(QStringLiteral("] [registration_state_changed] ")));

    // Registered at the server: an INVITE to the user reaches the engine.
    {
        SippPeer caller(QStringLiteral("uac_incoming_call.xml"));
        caller.setService(kUser);
        caller.setRemote(m_server.port());
        caller.setVar(QStringLiteral("hangup_after_ms"), QStringLiteral("200"));
        QVERIFY(caller.start());
        QVERIFY(engine.waitForEvent(LinphoneCallStateIncomingReceived) >= 0);
        engine.phone()->requestHangup(LinphoneReasonDeclined);
        QVERIFY2(caller.waitForFinished(15000), qPrintable(caller.describe()));
        QCOMPARE(caller.trace().receivedStatusCodes().last(), 603);
    }

    // Sign-out: the account is removed at the server and Cleared is signalled.
    const int before = engine.registrations().size();
    engine.signOut();
    engine.phone()->requestReRegister();
    QVERIFY(engine.waitForRegistration(LinphoneRegistrationCleared, 10000, before));
    QCOMPARE(proxyState(engine.phone()), -1);

    SippPeer caller(QStringLiteral("uac_incoming_call.xml"));
    caller.setService(kUser);
    caller.setRemote(m_server.port());
    QVERIFY(caller.start());
    QVERIFY2(caller.waitForFinished(15000), qPrintable(caller.describe()));
    QCOMPARE(caller.trace().receivedStatusCodes().last(), 404);
}

void TestSipRegistration::wrongPasswordFails()
{
    EngineFixture engine;
    engine.signIn(m_server, kUser, QStringLiteral("wrong"), kAccountName);
    QVERIFY(engine.startEngine());
    QVERIFY(engine.waitForRegistration(LinphoneRegistrationFailed));
    QVERIFY(!engine.waitForRegistration(LinphoneRegistrationOk, 300));
    QCOMPARE(engine.registrations().last().second, kAccountName);
}

void TestSipRegistration::identityAndExpiresOnTheWire()
{
    SippPeer registrar(QStringLiteral("uas_registrar_ok.xml"));
    QVERIFY(registrar.start());

    EngineFixture engine;
    engine.signIn(QStringLiteral("127.0.0.1"), registrar.port(), kUser, kPassword, kAccountName);
    QVERIFY(engine.startEngine());
    QVERIFY(engine.waitForRegistration(LinphoneRegistrationOk));

    // The identity as registered: user, server, port and the device identifier as a parameter.
    const QString configured = engine.phone()->runOnEngine([phone = engine.phone()] {
        LinphoneProxyConfig *proxy = linphone_core_get_default_proxy_config(phone->core());
        char *text = linphone_address_as_string_uri_only(linphone_proxy_config_get_identity_address(proxy));
        const QString result = QString::fromUtf8(text);
        bctbx_free(text);
        return result;
    });
    const QRegularExpression identity(
        QStringLiteral("^sip:1001@127\\.0\\.0\\.1:%1;Identifier:([0-9a-f]{32})$").arg(registrar.port()));
    const QRegularExpressionMatch match = identity.match(configured);
    QVERIFY2(match.hasMatch(), qPrintable(configured));
    const QString deviceId = match.captured(1);

    // On the wire: the Request-URI carries server, port and identifier; From and To carry the
    // address-of-record with the identifier (the SIP stack drops the port there).
    const SipTraceMessage request = registrar.trace().firstReceivedRequest(QStringLiteral("REGISTER"));
    QVERIFY2(!request.startLine.isEmpty(), qPrintable(registrar.describe()));
    QCOMPARE(request.startLine,
             QStringLiteral("REGISTER sip:127.0.0.1:%1;Identifier:%2 SIP/2.0").arg(registrar.port()).arg(deviceId));
    const QString aor = QStringLiteral("<sip:1001@127.0.0.1;Identifier:%1>").arg(deviceId);
    QVERIFY2(request.header(QStringLiteral("From")).startsWith(aor), qPrintable(request.text));
    QVERIFY2(request.header(QStringLiteral("To")).startsWith(aor), qPrintable(request.text));
    QCOMPARE(request.header(QStringLiteral("Expires")).trimmed(), QStringLiteral("60"));
    // The user agent carries the same device identifier and the version.
    const QString userAgent = request.header(QStringLiteral("User-Agent"));
    QVERIFY2(userAgent.startsWith(QStringLiteral("RedavUV - Windows Identifier:") + deviceId + QStringLiteral("/1.1.8")),
             qPrintable(userAgent));
}

void TestSipRegistration::coreLogFollowsDebugSwitch()
{
    EngineFixture engine;
    engine.settings().save_others({{SettingKeys::debugModel, QStringLiteral("1")}});
    QDir().mkpath(engine.dataDir() + QStringLiteral("/logs/keep"));
    QVERIFY(engine.startEngine());

    // Debug mode at start-up: the core writes its own log next to the program log.
    const QString coreLog = engine.dataDir() + QStringLiteral("/logs/core.log");
    engine.signIn(m_server, kUser, kPassword, kAccountName);
    engine.phone()->requestReRegister();
    QVERIFY(engine.waitForRegistration(LinphoneRegistrationOk));
    QVERIFY(engine.waitFor([&] { return QFileInfo(coreLog).size() > 0; }));
    QVERIFY(QFile::exists(engine.dataDir() + QStringLiteral("/logs/logger")));

    // Switched off at run time: the files in the log directory go, sub-directories stay, and the core
    // no longer writes.
    engine.settings().save_others({{SettingKeys::debugModel, QStringLiteral("0")}});
    // The engine turns the core's log off first; the files go when that has happened.
    engine.phone()->setCoreLog(false);
    const QDir logs(engine.dataDir() + QStringLiteral("/logs"));
    QVERIFY2(engine.waitFor([&] { return logs.entryList(QDir::Files).isEmpty(); }),
             qPrintable(logs.entryList(QDir::Files).join(QLatin1Char(' '))));
    QVERIFY(logs.exists(QStringLiteral("keep")));
    engine.phone()->refreshRegisters();
    QVERIFY(engine.waitForRegistration(LinphoneRegistrationOk, 10000, engine.registrations().size()));
    QVERIFY(!QFile::exists(coreLog));
}

void TestSipRegistration::processWideInstanceUsesInstalledConfig()
{
    EngineFixture engine;
    // The configuration beside the program (writable here, as in a copy the user unpacked) is only the
    // template: the core works on a copy in the data directory, where the credentials it writes stay
    // private.
    const QString installed = engine.programDir() + QStringLiteral("/linphonerc");
    const QString copy = engine.dataDir() + QStringLiteral("/linphonerc");
    QVERIFY(QFile::rename(copy, installed));
    QVERIFY(QFile::setPermissions(installed, QFile::permissions(installed) | QFile::ReadGroup | QFile::ReadOther));
    const QByteArray template_ = [&] { QFile f(installed); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    engine.signIn(m_server, kUser, kPassword, kAccountName);

    SipPhoneOptions options;
    options.programDir = engine.programDir();
    options.dataDir = engine.dataDir();
    SipPhone::configure(&engine.settings(), options);
    QCOMPARE(g_SipPhone, nullptr);
    SipPhone *phone = SipPhone::instance();
    QCOMPARE(g_SipPhone, phone);
    QCOMPARE(SipPhone::instance(), phone);
    QSignalSpy registered(phone, &SipPhone::signal_registration_state);
    QVERIFY(registered.wait(10000));
    QTRY_VERIFY(!registered.isEmpty() && registered.last().at(0).toInt() == LinphoneRegistrationOk);

    SipPhone::destroyInstance();
    QCOMPARE(g_SipPhone, nullptr);

    const QString log = engine.logText();
    const QStringList expected = {
        QStringLiteral("[SipPhone] new SipPhone()"),
        QStringLiteral("[SipPhone]  g_SipPhone->start()"),
        QStringLiteral("config_path : ") + copy,
        QStringLiteral("[SipPhone]  run"),
        QStringLiteral("~SipPhone"),
        QStringLiteral("SipPhone::run end"),
        QStringLiteral("phoneRunAble = -1"),
        QStringLiteral("~SipPhone end"),
    };
    int at = 0;
    for (const QString &line : expected) {
        const int found = log.indexOf(QStringLiteral("] ") + line + QLatin1Char('\n'), at);
        QVERIFY2(found >= 0, qPrintable(QStringLiteral("missing or out of order: ") + line + QLatin1Char('\n') + log));
        at = found;
    }
    QVERIFY(!log.contains(QStringLiteral("setPermissions to linphonerc failed")));
    const QFile::Permissions mode = QFile::permissions(copy);
    QVERIFY(mode.testFlag(QFile::ReadOwner) && mode.testFlag(QFile::WriteOwner));
    QVERIFY(!(mode & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther)));
    QFile written(copy);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QVERIFY2(written.readAll().contains("auth_info_0"), "the core wrote the account into the copy");
    QFile shared(installed);
    QVERIFY(shared.open(QIODevice::ReadOnly));
    QCOMPARE(shared.readAll(), template_); // nothing written beside the program
}

QTEST_GUILESS_MAIN(TestSipRegistration)
#include "tst_sipregistration.moc"
