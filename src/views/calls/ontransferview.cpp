#include "views/calls/ontransferview.h"

#include "base/logger.h"
#include "views/calls/callwindow.h"
#include "session/callsession.h"
#include "sip/partytext.h"
#include "views/calls/calllabels.h"
#include "views/calls/callwarning.h"

#include <QTime>
#include <QTimer>

#include <linphone/core.h>

const QString OnTransferView::kCalling = QStringLiteral("転送発信中");
const QString OnTransferView::kTalking = QStringLiteral("転送先通話中");
const QString OnTransferView::kHeld = QStringLiteral("転送先保留中");
const QString OnTransferView::kCallerLeft = QStringLiteral("通話先が切断されました、これから転送処理できません。");
const QString OnTransferView::kTransferFailed =
    QStringLiteral("転送できませんでした。元の通話に戻りました。転送先との通話はキャンセルで終了できます。");

namespace {
const QString kClockFormat = QStringLiteral("hh:mm:ss");
constexpr int kCallTimerMs = 100;
// The in-call page refreshes its buttons this much later (the resume is under way).
constexpr int kRefreshDelayMs = 200;

const QString kLogEvent = QStringLiteral("[OnTransferView] slot_LinphoneCallUpdate");
const QString kLogEventState = QStringLiteral("[OnTransferView] slot_LinphoneCallUpdate state : %1 %2");
const QString kLogStatus = QStringLiteral("[OnTransferView] setPhoneStatusText Status %1");
const QString kLogEventEnd = QStringLiteral("[OnTransferView] callUpdateEvent end");
const QString kLogCallUpdate = QStringLiteral("[OnTransferView] callUpdate state %1 special_message %2");
const QString kLogCancel = QStringLiteral("[OnTransferCall] cancel_clicked");
const QString kLogTransfer = QStringLiteral("[OnTransferCall] 転送 clicked");
} // namespace

OnTransferView::OnTransferView(CallWindow *popup, CallSession *session, QWidget *parent)
    : QuickView(parent), m_popup(popup), m_session(session)
{
    loadDocument(QStringLiteral("mOnTransferView"), QStringLiteral("ontransferView.qml"));
    if (!m_session)
        return;
    connect(m_session, &CallSession::callChanged, this, &OnTransferView::onCallChanged);
    connect(m_session, &CallSession::consultationEnded, this, &OnTransferView::finish);
    connect(m_session, &CallSession::callerLeftDuringTransfer, this, &OnTransferView::showCallerLeftWarning);
    connect(m_session, &CallSession::transferFailed, this, &OnTransferView::onTransferFailed);
    connect(m_session, &CallSession::currentCallReleased, this, [this] {
        m_finished = true; // no call left: the window closes
        stopCallTimer();
    });
}

void OnTransferView::viewWillAppear()
{
    if (!m_session)
        return;
    const CallSession::Call &consultation = m_session->consultation();
    if (!consultation.exists()) {
        // Already over (refused at once): back to the caller, as on its release.
        finish();
        return;
    }
    m_callId = consultation.id;
    showParty();
    if (isConnected(consultation.state))
        startCallTimer();
    else
        setStatus(kCalling);
}

void OnTransferView::showParty()
{
    const CallParty &party = m_session->consultation().party;
    const CallLabels labels = CallLabels::of(party.number, party.name, party.organization);
    // Far-end texts as the in-call page shows them: plain and of bounded length.
    m_mainText = PartyText::shownPartyText(labels.main);
    m_sub1Text = PartyText::shownPartyText(labels.sub1);
    m_sub2Text = PartyText::shownPartyText(labels.sub2);
    setRootProperty("mainLabel", m_mainText);
    setRootProperty("sub1Label", m_sub1Text);
    setRootProperty("sub2Label", m_sub2Text);
}

bool OnTransferView::isConnected(int state)
{
    switch (state) {
    case LinphoneCallStateConnected:
    case LinphoneCallStateStreamsRunning:
    case LinphoneCallStatePausing:
    case LinphoneCallStatePaused:
    case LinphoneCallStateResuming:
    case LinphoneCallStatePausedByRemote:
    case LinphoneCallStateUpdatedByRemote:
    case LinphoneCallStateUpdating:
        return true;
    default:
        return false;
    }
}

void OnTransferView::startCallTimer()
{
    if (m_callTimer)
        return;
    m_callTimer = new QTimer(this);
    m_callTimer->setInterval(kCallTimerMs);
    connect(m_callTimer, &QTimer::timeout, this, &OnTransferView::slot_call_timer);
    m_statusText = kTalking + QStringLiteral(" 00:00:00");
    setRootProperty("callStatus", m_statusText);
    m_callStart = QDateTime::currentDateTime();
    m_callTimer->start();
}

void OnTransferView::setStatus(const QString &text)
{
    writeLog(kLogStatus.arg(text));
    // Once the call time runs, later status texts no longer replace it.
    if (m_callTimer)
        return;
    m_statusText = text;
    setRootProperty("callStatus", text);
}

void OnTransferView::onCallChanged(const CallEvent &event)
{
    writeLog(kLogEvent);
    writeLog(kLogEventState.arg(event.state).arg(event.message));
    // A page whose consultation is over follows nothing more (a later transfer has a page of its own).
    if (m_finished || event.leg != CallEvent::Leg::Transfer || event.call != m_callId || event.ended())
        return;
    writeLog(kLogCallUpdate.arg(event.state).arg(QString()));
    switch (event.phase) {
    case CallEvent::Phase::Outgoing:
        setStatus(kCalling);
        break;
    case CallEvent::Phase::Talking:
        setStatus(kTalking);
        startCallTimer();
        break;
    case CallEvent::Phase::Held:
        setStatus(kHeld);
        break;
    default:
        break;
    }
    writeLog(kLogEventEnd);
}

void OnTransferView::onTransferFailed()
{
    if (m_finished || !m_transferRequested)
        return;
    // The session has resumed the caller; the consultation call stays for the user to end, and its
    // end must then not be taken for a handed-over caller.
    m_transferRequested = false;
    showCallWarning(kTransferFailed, QStringLiteral("transferFailedWarning"));
}

void OnTransferView::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    stopCallTimer();
    // The session has resumed the held caller, unless 転送 is handing it over (the engine ends its leg
    // once the far end reports).
    if (!m_popup)
        return;
    m_popup->showOnCallView();
    m_popup->refreshOnCallView(kRefreshDelayMs);
}

void OnTransferView::showCallerLeftWarning()
{
    showCallWarning(kCallerLeft, QStringLiteral("callerLeftWarning"));
}

void OnTransferView::slot_call_timer()
{
    const qint64 elapsed = m_callStart.secsTo(QDateTime::currentDateTime());
    // The first tick already shows one second.
    const QString clock = QTime(0, 0).addSecs(int(1 + elapsed)).toString(kClockFormat);
    const bool held = m_session && m_session->consultationHeld();
    m_statusText = (held ? kHeld : kTalking) + QLatin1Char(' ') + clock;
    setRootProperty("callStatus", m_statusText);
}

void OnTransferView::stopCallTimer()
{
    delete m_callTimer;
    m_callTimer = nullptr;
}

void OnTransferView::slot_cancel_click()
{
    writeLog(kLogCancel);
    // Ends the consultation call only; its release brings the user back to the held caller.
    if (m_session)
        m_session->endCall(m_callId);
}

void OnTransferView::slot_transfer_click()
{
    writeLog(kLogTransfer);
    if (!m_session || m_transferRequested)
        return;
    m_transferRequested = true;
    // The confirmation comes when the far end reports the transfer done (the main window shows it).
    m_session->completeTransfer(m_mainText);
}

bool OnTransferView::windowClosed()
{
    stopCallTimer();
    if (!m_session || m_finished || m_callId == 0 || m_session->consultation().id != m_callId)
        return false;
    m_session->endCall(m_callId);
    return true;
}
