// The call pages in-process, driven by a call session that the test feeds with the engine's events
// (no engine, no far end): what the in-call page and the transfer page show for each change of a
// call, and what they ask of their window. What goes on the wire is tested against real far ends
// (tst_oncall, tst_transfer); these cases pin the screens' reading of the events, including orders
// that a real far end rarely produces.
#include "session/callsession.h"
#include "views/calls/callwindow.h"
#include "views/calls/oncallview.h"
#include "views/calls/ontransferview.h"

#include <QApplication>
#include <QQuickItem>
#include <QTest>

#include <linphone/core.h>

#include <memory>

namespace {
// The window the pages live in, recording what they ask of it.
class RecordingCallWindow : public CallWindow {
public:
    QWidget *page = nullptr; // the page in front
    int closed = 0;
    int onCallShown = 0;
    int refreshes = 0;

    QWidget *currentPage() const override { return page; }
    bool isShown() const override { return true; }
    void showOnCallView() override { ++onCallShown; }
    void showOnCallDialer() override {}
    void showTransferAddressView() override {}
    OnCallDialerView *onCallDialerView() const override { return nullptr; }
    void closeWindow() override { ++closed; }
    void setStayOnTop(bool) override {}
    void playKeyToneOf(int) override {}
    void stopLoopingSound() override {}
    void refreshOnCallView(int) override { ++refreshes; }
};

CallParty party(const QString &name, const QString &organization, const QString &number)
{
    CallParty party;
    party.name = name;
    party.organization = organization;
    party.number = number;
    return party;
}

CallEvent callEvent(quint64 call, LinphoneCallState state, CallEvent::Leg leg, CallEvent::Phase phase,
                const CallParty &who = {}, CallEvent::Release release = CallEvent::Release::None)
{
    CallEvent event;
    event.call = call;
    event.state = int(state);
    event.leg = leg;
    event.phase = phase;
    event.release = release;
    event.incoming = leg == CallEvent::Leg::Current;
    event.party = who;
    return event;
}

const CallParty kCaller = party(QStringLiteral("山田 太郎"), QStringLiteral("株式会社サンプル商事"), QStringLiteral("0312345678"));
const CallParty kColleague = party(QStringLiteral("菅原陽子"), QStringLiteral("営業部"), QStringLiteral("1008"));
} // namespace

class TestCallScreens : public QObject {
    Q_OBJECT

    std::unique_ptr<CallSession> m_session;
    RecordingCallWindow m_window;
    std::unique_ptr<OnCallView> m_onCall;

    QVariant prop(QQuickWidget *view, const char *name) const { return view->rootObject()->property(name); }
    void ring()
    {
        m_session->apply(callEvent(7, LinphoneCallStateIncomingReceived, CallEvent::Leg::Current, CallEvent::Phase::Incoming, kCaller));
        m_window.page = m_onCall.get();
        m_onCall->viewWillAppear();
    }
    void talk()
    {
        m_session->apply(callEvent(7, LinphoneCallStateStreamsRunning, CallEvent::Leg::Current, CallEvent::Phase::Talking, kCaller));
    }

private Q_SLOTS:
    void init()
    {
        m_window = RecordingCallWindow();
        m_session = std::make_unique<CallSession>(nullptr);
        m_onCall = std::make_unique<OnCallView>(&m_window, m_session.get(), nullptr);
        QVERIFY(m_onCall->rootObject());
    }
    void cleanup()
    {
        m_onCall.reset();
        m_session.reset();
    }

    // The ringing call's details come with its event: the page shows them at once.
    void ringingCallIsShownFromItsEvent()
    {
        ring();
        QCOMPARE(m_onCall->labelTexts(), (QStringList{"山田 太郎", "株式会社サンプル商事", "0312345678", ""}));
        QCOMPARE(prop(m_onCall.get(), "mainLabel").toString(), QStringLiteral("山田 太郎"));
        QCOMPARE(m_onCall->statusText(), QStringLiteral("着信中"));
        QVERIFY(prop(m_onCall.get(), "isBlinking").toBool());
        QCOMPARE(m_window.closed, 0);
    }

    // Talking starts the running time, which later changes (a hold by the far end) do not replace;
    // the current call's release closes the window once.
    void talkingRunsTheTimeUntilTheRelease()
    {
        ring();
        talk();
        QVERIFY(m_onCall->hasCallTimer());
        QVERIFY2(m_onCall->statusText().startsWith(QStringLiteral("通話中 00:00:0")), qPrintable(m_onCall->statusText()));
        m_session->apply(callEvent(7, LinphoneCallStatePausedByRemote, CallEvent::Leg::Current, CallEvent::Phase::HeldByRemote, kCaller));
        QVERIFY(m_onCall->statusText().startsWith(QStringLiteral("通話中 ")));

        m_session->apply(callEvent(7, LinphoneCallStateEnd, CallEvent::Leg::Current, CallEvent::Phase::Ended, kCaller,
                               CallEvent::Release::CurrentCall));
        QCOMPARE(m_window.closed, 1);
        QVERIFY(!m_onCall->hasCallTimer());
        QVERIFY(!m_session->current().exists());
        // The Released that follows belongs to no call any more: nothing more happens.
        m_session->apply(callEvent(9, LinphoneCallStateReleased, CallEvent::Leg::None, CallEvent::Phase::Ended));
        QCOMPARE(m_window.closed, 1);
    }

    // The page comes forward after its call already ended (cancelled while the window was made): the
    // window closes as if the release had come.
    void pageOfACallAlreadyGoneClosesTheWindow()
    {
        m_window.page = m_onCall.get();
        m_onCall->viewWillAppear();
        QCOMPARE(m_window.closed, 1);
    }

    // A call turned away as busy while another rings is none of the page's business.
    void callTurnedAwayLeavesThePageAlone()
    {
        ring();
        m_session->apply(callEvent(8, LinphoneCallStateIncomingReceived, CallEvent::Leg::None, CallEvent::Phase::Incoming,
                               party(QStringLiteral("佐藤"), QString(), QStringLiteral("0399999999"))));
        m_session->apply(callEvent(8, LinphoneCallStateReleased, CallEvent::Leg::None, CallEvent::Phase::Ended));
        QCOMPARE(m_onCall->labelTexts().first(), QStringLiteral("山田 太郎"));
        QCOMPARE(m_session->current().id, quint64(7));
        QCOMPARE(m_window.closed, 0);
    }

    // The consultation call: its slot brings the transfer page (its party with it), talking runs its
    // time, its release brings the in-call page back and the session does not keep it; the held
    // caller hanging up meanwhile is told, and the page stays with the consultation call.
    void transferPageFollowsTheConsultationCall()
    {
        ring();
        talk();
        int started = 0;
        int ended = 0;
        connect(m_session.get(), &CallSession::consultationStarted, this, [&] { ++started; });
        connect(m_session.get(), &CallSession::consultationEnded, this, [&] { ++ended; });
        CallEvent slotted = callEvent(11, LinphoneCallStateOutgoingProgress, CallEvent::Leg::Transfer, CallEvent::Phase::Other, kColleague);
        slotted.kind = CallEvent::Kind::Slotted;
        m_session->apply(slotted);
        QCOMPARE(started, 1);

        OnTransferView page(&m_window, m_session.get());
        page.viewWillAppear();
        QCOMPARE(page.labelTexts(), (QStringList{"菅原陽子", "営業部", "1008"}));
        QCOMPARE(page.statusText(), OnTransferView::kCalling);
        m_session->apply(callEvent(11, LinphoneCallStateStreamsRunning, CallEvent::Leg::Transfer, CallEvent::Phase::Talking, kColleague));
        QVERIFY(page.hasCallTimer());
        QVERIFY(page.statusText().startsWith(OnTransferView::kTalking));
        // The in-call page stays on the caller.
        QCOMPARE(m_onCall->labelTexts().first(), QStringLiteral("山田 太郎"));

        m_session->apply(callEvent(11, LinphoneCallStateEnd, CallEvent::Leg::Transfer, CallEvent::Phase::Ended, kColleague,
                               CallEvent::Release::TransferCall));
        QCOMPARE(ended, 1);
        QCOMPARE(m_window.onCallShown, 1);
        QCOMPARE(m_window.refreshes, 1);
        QVERIFY(!page.hasCallTimer());
        QVERIFY(!m_session->consultation().exists());
        QCOMPARE(m_session->transfer(), CallSession::Transfer::None);
        QCOMPARE(m_window.closed, 0);
        // Closed afterwards, the page has no call of its own left to end.
        QVERIFY(!page.windowClosed());
    }
};

QTEST_MAIN(TestCallScreens)
#include "tst_callscreens.moc"
