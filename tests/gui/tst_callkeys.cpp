// Answering and hanging up without the mouse, on the running program for calls from sipp through
// kamailio: the headset's call button and the media keys through the program's MPRIS player on a
// private session bus (present only while a call rings or is up), and the in-call page's keys.
#include "callscreenbed.h"
#include "sipppeer.h"

#include "app/popupwindow.h"
#include "platform/mpriscallkeys.h"
#include "sip/sipphone.h"
#include "views/calls/oncallview.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <linphone/core.h>

#include <memory>

namespace {
// Counts only requests that sipp received, so the INVITE the caller sent itself is never counted.
int receivedRequests(const SippPeer &peer, const QString &method)
{
    int count = 0;
    for (const SipTraceMessage &message : peer.trace().received())
        count += message.isRequest(method) ? 1 : 0;
    return count;
}
} // namespace

class TestCallKeys : public QObject {
    Q_OBJECT

    QProcess m_bus;
    // Started after the private bus exists, so the program's player registers there.
    std::unique_ptr<CallScreenBed> m_bed;

    PopupWindow *popup() const { return m_bed->popup(); }
    // Tells whether the program's MPRIS service name is registered; the tests check it appears
    // once a call rings and disappears once the engine is idle.
    bool onBus() const
    {
        return QDBusConnection::sessionBus().interface()->isServiceRegistered(
            QLatin1String(MprisCallKeys::serviceName));
    }
    // A key press as the desktop sends it: a method call from another process.
    bool press(const char *method)
    {
        // dbus-send runs as a separate process, like a desktop key handler would.
        QProcess send;
        send.start(QStringLiteral("dbus-send"),
                   {QStringLiteral("--session"), QStringLiteral("--print-reply"), QStringLiteral("--type=method_call"),
                    QStringLiteral("--dest=") + QLatin1String(MprisCallKeys::serviceName),
                    QLatin1String(MprisCallKeys::objectPath),
                    QStringLiteral("org.mpris.MediaPlayer2.Player.") + QLatin1String(method)});
        // With --print-reply, dbus-send waits for the reply, so a normal exit with code 0 means
        // the method call was answered without a D-Bus error.
        const bool answered = CallScreenBed::waitFor([&] { return send.state() == QProcess::NotRunning; })
            && send.exitStatus() == QProcess::NormalExit && send.exitCode() == 0;
        if (!answered)
            qWarning("dbus-send %s: %s", method, send.readAllStandardError().constData());
        return answered;
    }
    // Returns nullptr if sipp fails to start or the ringing popup never appears. The caller object
    // is owned by the test and ends with it.
    std::unique_ptr<SippPeer> ring()
    {
        auto caller = std::make_unique<SippPeer>(QStringLiteral("uac_incoming_call.xml"));
        caller->setService(QString::fromLatin1(CallScreenBed::kUser));
        caller->setRemote(m_bed->kamailio().port());
        if (!caller->start())
            return nullptr;
        // Ringing counts only when the popup exists, has its on-call page, is visible, and the
        // engine reports an incoming ring.
        const bool rings = CallScreenBed::waitFor([this] {
            return popup() && popup()->onCallView() && popup()->isVisible() && g_SipPhone->isIncomingRinging();
        });
        return rings ? std::move(caller) : nullptr;
    }
    // Streams running means the call was answered and media is set up.
    bool talking() const
    {
        return g_SipPhone->snapshot().current.state == LinphoneCallStateStreamsRunning;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A private session bus, before anything in this process opens the session connection.
        m_bus.start(QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                     QStringLiteral("--address=unix:tmpdir=") + QDir::tempPath()});
        QVERIFY(m_bus.waitForStarted());
        // With --print-address=1 the daemon writes its address to stdout; the first line is read.
        QVERIFY(m_bus.waitForReadyRead(10000));
        const QByteArray address = m_bus.readLine().trimmed();
        QVERIFY(address.startsWith("unix:"));
        // The address is set before the first sessionBus() call, so that connection goes to the
        // private daemon.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        QVERIFY(QDBusConnection::sessionBus().isConnected());

        m_bed = std::make_unique<CallScreenBed>();
        QVERIFY(m_bed->start());
        QVERIFY(m_bed->registerSip());
    }
    void cleanupTestCase()
    {
        // The program is shut down before the daemon is terminated.
        m_bed.reset();
        m_bus.terminate();
        m_bus.waitForFinished(5000);
    }

    void headsetButtonAnswersThenHangsUp()
    {
        // Precondition: no call, so the media keys must not be held yet.
        QVERIFY2(!onBus(), "the program holds the media keys without a call");
        auto caller = ring();
        QVERIFY(caller);
        QVERIFY(CallScreenBed::waitFor([this] { return onBus(); }));

        // The first PlayPause answers, so the caller receives 200; the second hangs up, so the
        // caller gets exactly one BYE.
        QVERIFY(press("PlayPause"));
        QVERIFY2(CallScreenBed::waitFor([this] { return talking(); }), qPrintable(caller->describe()));
        QVERIFY(caller->trace().receivedStatusCodes().contains(200));

        QVERIFY(press("PlayPause"));
        QVERIFY2(caller->waitForFinished(15000), qPrintable(caller->describe()));
        QCOMPARE(receivedRequests(*caller, QStringLiteral("BYE")), 1);
        QVERIFY(CallScreenBed::waitFor([this] { return !onBus() && g_SipPhone->isIdle(); }));
    }

    void stopDeclinesARingingCall()
    {
        auto caller = ring();
        QVERIFY(caller);
        QVERIFY(CallScreenBed::waitFor([this] { return onBus(); }));
        // Stop on a ringing call declines it, which the caller sees as 603.
        QVERIFY(press("Stop"));
        QVERIFY2(caller->waitForFinished(15000), qPrintable(caller->describe()));
        QVERIFY2(caller->trace().receivedStatusCodes().contains(603), qPrintable(caller->describe()));
        QVERIFY(CallScreenBed::waitFor([this] { return !onBus() && g_SipPhone->isIdle(); }));
    }

    void escapeDeclinesOnlyWhileRinging()
    {
        auto caller = ring();
        QVERIFY(caller);
        // Escape on the ringing page declines with 603; the test below shows Escape does not end a
        // call that is up.
        QTest::keyClick(popup()->onCallView(), Qt::Key_Escape);
        QVERIFY2(caller->waitForFinished(15000), qPrintable(caller->describe()));
        QVERIFY2(caller->trace().receivedStatusCodes().contains(603), qPrintable(caller->describe()));
        QVERIFY(CallScreenBed::waitFor([] { return g_SipPhone->isIdle(); }));
    }

    void enterAnswersAndEscapeLeavesTheCallUp()
    {
        auto caller = ring();
        QVERIFY(caller);
        OnCallView *page = popup()->onCallView();
        QTest::keyClick(page, Qt::Key_Return);
        QVERIFY2(CallScreenBed::waitFor([this] { return talking(); }), qPrintable(caller->describe()));

        // Escape during a call must leave it up: after 1.5 s the call is still talking, no BYE has
        // arrived, and sipp is still running.
        QTest::keyClick(page, Qt::Key_Escape);
        CallScreenBed::spin(1500);
        QVERIFY(talking());
        QCOMPARE(receivedRequests(*caller, QStringLiteral("BYE")), 0);
        QVERIFY(caller->isRunning());

        // Ctrl+M mutes and unmutes; Ctrl+H holds (the far end sees the re-INVITE).
        QTest::keyClick(page, Qt::Key_M, Qt::ControlModifier);
        QVERIFY(CallScreenBed::waitFor([] { return g_SipPhone->isMicMuted(); }));
        QTest::keyClick(page, Qt::Key_M, Qt::ControlModifier);
        QVERIFY(CallScreenBed::waitFor([] { return !g_SipPhone->isMicMuted(); }));
        QTest::keyClick(page, Qt::Key_H, Qt::ControlModifier);
        // Hold is seen as one received INVITE, because the initial INVITE was sent by sipp, not
        // received by it.
        QVERIFY2(CallScreenBed::waitFor([&] { return receivedRequests(*caller, QStringLiteral("INVITE")) == 1; }),
                 qPrintable(caller->describe()));

        // Hangs up through the button's slot, leaving the engine idle for the next test.
        page->slot_hangupbutton_click();
        QVERIFY2(caller->waitForFinished(15000), qPrintable(caller->describe()));
        QVERIFY(CallScreenBed::waitFor([] { return g_SipPhone->isIdle(); }));
    }
};

QTEST_MAIN(TestCallKeys)
#include "tst_callkeys.moc"
