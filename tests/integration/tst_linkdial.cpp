// ctest-resource-lock: program-instance
// A link handed over by a second start places a real call: the running program, registered at
// kamailio, sends the INVITE to the far end (sipp); a dial link during that call is refused.
#include "enginefixture.h"
#include "kamailioserver.h"
#include "programinstance.h"
#include "sipppeer.h"
#include "sipmessagetrace.h"

#include "storage/settingkeys.h"
#include "storage/settingsstore.h"

#include <QDir>
#include <QFile>
#include <QTest>

class TestLinkDial : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void secondStartLinkReachesTheFarEnd()
    {
        KamailioServer kamailio;
        kamailio.addUser(QStringLiteral("1001"), QStringLiteral("secret1001"));
        SippPeer farEnd(QStringLiteral("uas_answer.xml"));
        farEnd.setService(QStringLiteral("123"));
        QVERIFY2(farEnd.start(), qPrintable(farEnd.describe()));
        kamailio.addRoute(QStringLiteral("123"), farEnd.uri());
        QVERIFY2(kamailio.start(), qPrintable(kamailio.describe()));

        ProgramInstall install;
        QVERIFY(install.isValid());
        const QString dataDir = install.programDir() + QStringLiteral("/data");
        QVERIFY(QDir().mkpath(dataDir + QStringLiteral("/logs")));
        {
            QFile rc(dataDir + QStringLiteral("/linphonerc"));
            QVERIFY(rc.open(QIODevice::WriteOnly));
            rc.write(EngineFixture::loopbackLinphonerc());
            SettingsStore settings(dataDir + QStringLiteral("/sftpdata"));
            settings.save_accounts({{SettingKeys::termsAlert, "true"},
                                    {SettingKeys::accountLogin, "true"},
                                    {SettingKeys::appVersion, "1.1.8"},
                                    {SettingKeys::accountName, "受付"},
                                    {SettingKeys::sipAccountName, "1001"},
                                    {SettingKeys::sipAccountPw, "secret1001"},
                                    {SettingKeys::sipServerAddr, "127.0.0.1"},
                                    {SettingKeys::sipPortNumber, QString::number(kamailio.port())}});
        }

        ProgramInstance running(install);
        QVERIFY(running.start());
        QVERIFY2(waitForLog(install, QRegularExpression("\\[main\\]argc: 1"), 20000), qPrintable(install.readLog()));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(install.runtimeDir() + QStringLiteral("/RedavUVServer")), 20000);
        // Registered: the engine logs the state change with the account name.
        QVERIFY2(waitForLog(install, QRegularExpression("\\[registration_state_changed\\] Registration successful"), 20000), qPrintable(install.readLog()));

        ProgramInstance second(install);
        QVERIFY(second.start({QStringLiteral("tel:1-2-3")}));
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitCode(), 1);

        QTRY_VERIFY_WITH_TIMEOUT(!farEnd.trace().firstReceivedRequest(QStringLiteral("INVITE")).startLine.isEmpty(), 20000);
        const SipTraceMessage invite = farEnd.trace().firstReceivedRequest(QStringLiteral("INVITE"));
        QVERIFY2(invite.startLine.startsWith(QStringLiteral("INVITE sip:123@")), qPrintable(invite.startLine));

        // While that call is up, another dial link is refused and logged.
        ProgramInstance third(install);
        QVERIFY(third.start({QStringLiteral("sip:456")}));
        QVERIFY(third.waitForFinished(30000));
        QVERIFY2(waitForLog(install, QRegularExpression("\\[redavUVClineProtocol\\] curcall is not end"), 10000),
                 qPrintable(install.readLog().right(2000)));
        int invites = 0;
        for (const SipTraceMessage &message : farEnd.trace().received())
            invites += message.isRequest(QStringLiteral("INVITE"));
        QCOMPARE(invites, 1);
        running.stop();
    }
};

QTEST_GUILESS_MAIN(TestLinkDial)
#include "tst_linkdial.moc"
