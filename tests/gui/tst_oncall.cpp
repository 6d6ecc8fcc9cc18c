// The in-call page and the in-call keypad of the running program, offscreen with their real
// documents, for calls from sipp through kamailio: the PBX's caller details, ringing, reject or close
// (603), answer (200 OK) with the running time, hold as the far end sees it, mute, key tones on the
// keypad page, and hang-up.
#include "callscreenbed.h"
#include "screenshots.h"
#include "sipppeer.h"

#include "app/mainwindow.h"
#include "app/popupwindow.h"
#include "platform/screenplacement.h"
#include "platform/themesource.h"
#include "session/callsession.h"
#include "sip/sipphone.h"
#include "views/calls/oncalldialerview.h"
#include "views/calls/oncallview.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QQuickItem>
#include <QRegularExpression>
#include <QTest>

#include <linphone/core.h>

namespace {
const QRegularExpression kTalkingTime(QStringLiteral("^通話中 \\d\\d:\\d\\d:\\d\\d$"));
const QRegularExpression kHeldTime(QStringLiteral("^保留中 \\d\\d:\\d\\d:\\d\\d$"));

QList<SipTraceMessage> receivedRequests(const SippPeer &peer, const QString &method)
{
    QList<SipTraceMessage> found;
    for (const SipTraceMessage &message : peer.trace().received()) {
        if (message.isRequest(method))
            found << message;
    }
    return found;
}

QString offeredDirection(const SipTraceMessage &message)
{
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("a=(sendonly|recvonly|inactive|sendrecv)")).match(message.body());
    return match.hasMatch() ? match.captured(1) : QStringLiteral("sendrecv");
}
} // namespace

class TestOnCall : public QObject {
    Q_OBJECT

    std::unique_ptr<CallScreenBed> m_bed;

    PopupWindow *popup() const { return m_bed->popup(); }
    QObject *page() const { return popup()->onCallView()->rootObject(); }
    QVariant prop(const char *name) const { return page()->property(name); }
    QString status() const { return prop("callStatus").toString(); }

    std::unique_ptr<SippPeer> makeCaller(const QStringList &keys = {})
    {
        auto caller = std::make_unique<SippPeer>(QStringLiteral("uac_incoming_call.xml"));
        caller->setService(QString::fromLatin1(CallScreenBed::kUser));
        caller->setRemote(m_bed->kamailio().port());
        for (int i = 0; i + 1 < keys.size(); i += 2)
            caller->setKey(keys.at(i), keys.at(i + 1));
        return caller;
    }
    // Starts the caller and waits until the in-call page shows the ringing call.
    void ring(SippPeer &caller)
    {
        QVERIFY2(caller.start(), qPrintable(caller.describe()));
        QVERIFY2(m_bed->waitFor([this] { return popup() && popup()->onCallView() && popup()->isVisible()
                                             && prop("isBlinking").toBool() && !prop("mainLabel").toString().isEmpty(); }),
                 qPrintable(caller.describe()));
    }
    void shoot(QWidget *widget, const QString &name)
    {
        QVERIFY(Screenshots::saveBothSchemes(widget, name, m_bed->window(), CallScreenBed::kShotSettleMs));
    }

private Q_SLOTS:
    void initTestCase()
    {
        ThemeSource::setOverride(false);
        m_bed = std::make_unique<CallScreenBed>();
        QVERIFY(m_bed->start());
        QVERIFY(m_bed->registerSip());
        // Key tones travel in the media by default, which sipp's trace does not show; as SIP INFO the
        // far end's trace shows each key.
        g_SipPhone->runOnEngine([] {
            linphone_core_set_use_rfc2833_for_dtmf(g_SipPhone->core(), FALSE);
            linphone_core_set_use_info_for_dtmf(g_SipPhone->core(), TRUE);
        });
    }
    void cleanupTestCase() { m_bed.reset(); }

    // A caller that gives up at once: the first call after start ends while the window is still being
    // built (the page then listens too late for the end), later ones while the page asks the engine
    // for the caller. Whatever the timing the window follows the call's end: no empty page stays up.
    // First among the tests: its first row is the program's first call.
    void callCancelledAtOnceLeavesNoWindow_data()
    {
        QTest::addColumn<QString>("cancelAfterMs");
        QTest::newRow("first call, cancelled at the 180") << "0";
        QTest::newRow("cancelled at the 180") << "0";
        QTest::newRow("cancelled 50 ms after the 180") << "50";
        QTest::newRow("cancelled 150 ms after the 180") << "150";
    }
    void callCancelledAtOnceLeavesNoWindow()
    {
        QFETCH(QString, cancelAfterMs);
        SippPeer caller(QStringLiteral("uac_caller_cancels.xml"));
        caller.setService(QString::fromLatin1(CallScreenBed::kUser));
        caller.setRemote(m_bed->kamailio().port());
        caller.setVar(QStringLiteral("cancel_after_ms"), cancelAfterMs);
        QVERIFY2(caller.start(), qPrintable(caller.describe()));
        QVERIFY2(caller.waitForFinished(15000), qPrintable(caller.describe()));
        QVERIFY2(caller.trace().receivedStatusCodes().contains(487), qPrintable(caller.describe()));
        QVERIFY(m_bed->waitFor([] { return g_SipPhone->isIdle(); }));
        // The window exists once the screens took the call (it is shown as it is made); from then on only
        // the call's end acts on it.
        QVERIFY(m_bed->waitFor([this] { return popup() != nullptr; }));
        QVERIFY2(m_bed->waitFor([this] { return !popup()->isVisible(); }),
                 qPrintable(popup()->currentPageName() + QLatin1Char(' ') + status()));
    }

    void incomingCallShowsTheCaller_data()
    {
        QTest::addColumn<QStringList>("keys");     // sipp -key pairs
        QTest::addColumn<int>("outboundNumbers");
        QTest::addColumn<QStringList>("labels");   // main, sub 1, sub 2, sub 3
        QTest::addColumn<bool>("byClosing");       // close the popup instead of pressing reject

        QTest::newRow("PBX caller header, two outbound numbers: scenario(AI number)")
            << QStringList() << 2
            << QStringList{"山田 太郎", "株式会社サンプル商事", "0312345678", "代表受付(0501234567)"} << false;
        QTest::newRow("one outbound number: no sub 3; closing the popup declines")
            << QStringList() << 1 << QStringList{"山田 太郎", "株式会社サンプル商事", "0312345678", ""} << true;
        QTest::newRow("caller name of 1 500 characters is cut for the header")
            << QStringList{"caller_json", QStringLiteral("{\"name\":\"%1\",\"number\":\"0312345678\"}").arg(QString(1500, QChar(0x5C71)))}
            << 1 << QStringList{QString(63, QChar(0x5C71)) + QChar(0x2026), "0312345678", "", ""} << false;
        QTest::newRow("markup in the caller's name and company is shown as text")
            << QStringList{"caller_json", QStringLiteral("{\"name\":\"<img src=http://127.0.0.1:9/x.png><b>太郎</b>\","
                                                         "\"organization\":\"<a href='http://127.0.0.1:9/'>社</a>\","
                                                         "\"number\":\"<i>03</i><img src=http://127.0.0.1:9/n.png>\"}")}
            << 1 << QStringList{"<img src=http://127.0.0.1:9/x.png><b>太郎</b>", "<a href='http://127.0.0.1:9/'>社</a>",
                                "<i>03</i><img src=http://127.0.0.1:9/n.png>", ""} << false;
        QTest::newRow("anonymous without display name")
            << QStringList{"from_display", "", "from_user", "anonymous", "caller_hdr", "X-No-Caller"} << 2
            << QStringList{"非通知設定", "", "", ""} << false;
    }
    void incomingCallShowsTheCaller()
    {
        QFETCH(QStringList, keys);
        QFETCH(int, outboundNumbers);
        QFETCH(QStringList, labels);
        QFETCH(bool, byClosing);

        const QStringList numbers{"0501234567", "0501110002"};
        m_bed->setOutboundNumbers(numbers.mid(0, outboundNumbers), {"代表受付", "営業"}, numbers.first());
        auto caller = makeCaller(keys);
        ring(*caller);

        QCOMPARE(popup()->currentPageName(), QStringLiteral("oncall"));
        QVERIFY(popup()->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY((popup()->geometry().center() - ScreenPlacement::screenUnderCursor().center()).manhattanLength() <= 2);
        QCOMPARE(status(), QStringLiteral("着信中"));
        QVERIFY(prop("onReceive").toBool());
        QVERIFY(!prop("enableButton").toBool());
        QCOMPARE((QStringList{prop("mainLabel").toString(), prop("sub1Label").toString(),
                              prop("sub2Label").toString(), prop("sub3Label").toString()}),
                 labels);
        // The header lines draw the far end's texts as plain text: markup is never interpreted (no
        // image fetched, no link), whatever the caller sends.
        const QStringList lines{"mainLabelText", "sub1LabelText", "sub2Label", "sub3LabelText"};
        for (int i = 0; i < lines.size(); ++i) {
            const QObject *text = page()->findChild<QObject *>(lines.at(i));
            QVERIFY2(text, qPrintable(lines.at(i)));
            QCOMPARE(text->property("textFormat").toInt(), 0); // Text.PlainText
            QCOMPARE(text->property("text").toString(), labels.at(i));
        }
        if (QTest::currentDataTag() == QByteArray("PBX caller header, two outbound numbers: scenario(AI number)"))
            shoot(popup()->onCallView(), QStringLiteral("oncall_ringing"));

        if (byClosing)
            popup()->close();
        else
            popup()->onCallView()->slot_hangupbutton_click();
        QVERIFY(!prop("isBlinking").toBool());
        QVERIFY(caller->waitForFinished(15000));
        QVERIFY2(caller->trace().receivedStatusCodes().contains(603), qPrintable(caller->describe()));
        QVERIFY(m_bed->waitFor([] { return g_SipPhone->isIdle(); }));
        QVERIFY(m_bed->waitFor([this] { return !popup()->isVisible(); }));
        QCOMPARE(status(), QString());
    }

    void callRingingWhileThePreviousEndIsQueuedKeepsRinging()
    {
        auto first = makeCaller();
        ring(*first);
        popup()->onCallView()->slot_hangupbutton_click();
        // The engine ends the first call and takes the second before the screens see the first one's
        // end: no GUI events are processed until the second call rings in the engine.
        QDeadlineTimer deadline(15000);
        while (!g_SipPhone->isIdle() && !deadline.hasExpired())
            QThread::msleep(5);
        QVERIFY(g_SipPhone->isIdle());
        auto second = makeCaller({"bb_callid", "bb-call-0002"});
        QVERIFY2(second->start(), qPrintable(second->describe()));
        while (!g_SipPhone->isIncomingRinging() && !deadline.hasExpired())
            QThread::msleep(5);
        QVERIFY(g_SipPhone->isIncomingRinging());

        // Now the first call's end closes the window; the second call rings on and can be answered.
        QVERIFY2(m_bed->waitFor([this] { return popup()->isVisible() && prop("isBlinking").toBool(); }),
                 qPrintable(second->describe()));
        m_bed->spin(500);
        QVERIFY2(!second->trace().receivedStatusCodes().contains(603), qPrintable(second->describe()));
        QVERIFY(g_SipPhone->isIncomingRinging());
        popup()->onCallView()->slot_answerbutton_click();
        QVERIFY2(m_bed->waitFor([] { return g_SipPhone->snapshot().current.state == LinphoneCallStateStreamsRunning; }),
                 qPrintable(second->describe()));
        popup()->onCallView()->slot_hangupbutton_click();
        QVERIFY(second->waitForFinished(15000));
        QVERIFY(first->waitForFinished(15000));
        QVERIFY(m_bed->waitFor([this] { return g_SipPhone->isIdle() && !popup()->isVisible(); }));
    }

    void answeredCallHoldMuteKeypad()
    {
        m_bed->setOutboundNumbers({"0501234567", "0501110002"}, {"代表受付", "営業"}, "0501234567");
        auto caller = makeCaller();
        ring(*caller);
        OnCallView *onCall = popup()->onCallView();

        // Answer: 200 OK at the far end, then the running time from 00:00:01.
        onCall->slot_answerbutton_click();
        QVERIFY(!prop("isBlinking").toBool());
        QVERIFY(!(popup()->windowFlags() & Qt::WindowStaysOnTopHint));
        QVERIFY(m_bed->waitFor([&] { return status().startsWith(QStringLiteral("通話中")); }));
        QStringList seen{status()};
        QVERIFY(m_bed->waitFor([&] {
            if (seen.last() != status())
                seen << status();
            return status().contains(QRegularExpression(QStringLiteral("0[1-9]$")));
        }));
        QCOMPARE(seen.last(), QStringLiteral("通話中 00:00:01"));
        for (const QString &earlier : seen.mid(0, seen.size() - 1))
            QVERIFY2(earlier == QStringLiteral("通話中") || earlier == QStringLiteral("通話中 00:00:00"), qPrintable(earlier));
        QVERIFY(!prop("onReceive").toBool());
        QVERIFY(prop("enableButton").toBool());
        QVERIFY(m_bed->waitFor([&] { return !caller->trace().isEmpty(); }));
        bool okSent = false;
        for (const SipTraceMessage &message : caller->trace().received())
            okSent |= message.isResponse(200) && message.header(QStringLiteral("CSeq")).contains(QStringLiteral("INVITE"));
        QVERIFY(okSent);
        shoot(onCall, QStringLiteral("oncall_connected"));

        // Mute toggles the microphone.
        // The engine applies it without the screen waiting; the published state follows.
        onCall->slot_micbutton_click();
        QVERIFY(prop("micSelected").toBool());
        QVERIFY(m_bed->waitFor([] { return g_SipPhone->isMicMuted(); }));
        onCall->slot_micbutton_click();
        QVERIFY(!prop("micSelected").toBool());
        QVERIFY(m_bed->waitFor([] { return !g_SipPhone->isMicMuted(); }));

        // Hold: the far end is offered sendonly, the status shows the held time.
        const int invitesBefore = receivedRequests(*caller, QStringLiteral("INVITE")).size();
        onCall->slot_pausebutton_click();
        QVERIFY(prop("pauseSelected").toBool());
        QVERIFY(m_bed->waitFor([] { return g_SipPhone->currentCallHoldState() == 1; }));
        QVERIFY(m_bed->waitFor([&] { return status().contains(kHeldTime); }));
        QVERIFY(m_bed->waitFor([&] { return receivedRequests(*caller, QStringLiteral("INVITE")).size() > invitesBefore; }));
        QCOMPARE(offeredDirection(receivedRequests(*caller, QStringLiteral("INVITE")).last()), QStringLiteral("sendonly"));
        onCall->slot_pausebutton_click();
        QVERIFY(!prop("pauseSelected").toBool());
        QVERIFY(m_bed->waitFor([] { return g_SipPhone->currentCallHoldState() == 0; }));
        QVERIFY(m_bed->waitFor([&] { return status().contains(kTalkingTime); }));

        // The keypad page: header and time carried over, keys sent as tones the far end receives.
        onCall->slot_padbutton_click();
        QCOMPARE(popup()->currentPageName(), QStringLiteral("oncalldialer"));
        OnCallDialerView *keypad = popup()->onCallDialerView();
        QObject *keys = keypad->rootObject();
        QCOMPARE(keys->property("mainLabel").toString(), QStringLiteral("山田 太郎"));
        QCOMPARE(keys->property("sub2Label").toString(), QStringLiteral("0312345678"));
        QCOMPARE(keys->property("sub3Label").toString(), QStringLiteral("代表受付(0501234567)"));
        const QString before = keys->property("callStatus").toString();
        QVERIFY(m_bed->waitFor([&] { return keys->property("callStatus").toString() != before; }));
        QVERIFY(keys->property("callStatus").toString().contains(kTalkingTime));
        QApplication::setActiveWindow(popup());
        QTest::keyClicks(keypad, QStringLiteral("12#"));
        QCOMPARE(keys->property("numberString").toString(), QStringLiteral("12#"));
        QVERIFY2(m_bed->waitFor([&] { return receivedRequests(*caller, QStringLiteral("INFO")).size() >= 3; }),
                 qPrintable(caller->describe()));
        QStringList signals_;
        for (const SipTraceMessage &info : receivedRequests(*caller, QStringLiteral("INFO")))
            signals_ << QRegularExpression(QStringLiteral("Signal=(\\S+)")).match(info.body()).captured(1);
        QCOMPARE(signals_, (QStringList{"1", "2", "#"}));
        shoot(keypad, QStringLiteral("oncall_keypad"));

        // "非表示" returns to the in-call page; the keypad comes back with an empty digit line.
        keypad->slot_nondisplaybutton_click();
        QCOMPARE(popup()->currentPageName(), QStringLiteral("oncall"));
        onCall->slot_padbutton_click();
        QCOMPARE(keys->property("numberString").toString(), QString());

        // Transfer holds the call and opens the transfer page; a second press while held does not
        // toggle the hold again.
        keypad->slot_nondisplaybutton_click();
        onCall->slot_transferbutton_click();
        QCOMPARE(popup()->currentPageName(), QStringLiteral("transferaddress"));
        QVERIFY(prop("pauseSelected").toBool());
        QCOMPARE(m_bed->window()->callSession()->transfer(), CallSession::Transfer::Choosing);
        QVERIFY(m_bed->waitFor([] { return g_SipPhone->currentCallHoldState() == 1; }));
        const int invitesHeld = receivedRequests(*caller, QStringLiteral("INVITE")).size();
        m_bed->window()->change_to_onCallView(false);
        onCall->slot_transferbutton_click();
        CallScreenBed::spin(200);
        QCOMPARE(g_SipPhone->currentCallHoldState(), 1);
        QCOMPARE(receivedRequests(*caller, QStringLiteral("INVITE")).size(), invitesHeld);
        onCall->slot_padbutton_click();

        // Hang-up from the keypad page: BYE, and the popup closes.
        keypad->slot_hangupbutton_click();
        QVERIFY(caller->waitForFinished(15000));
        QVERIFY2(receivedRequests(*caller, QStringLiteral("BYE")).size() == 1, qPrintable(caller->describe()));
        QVERIFY(m_bed->waitFor([this] { return !popup()->isVisible(); }));
        QVERIFY(!popup()->onCallView()->hasCallTimer());
    }
};

QTEST_MAIN(TestOnCall)
#include "tst_oncall.moc"
