/*
 * Runs the in-call page, driven by the session's callChanged events and by viewWillAppear. Filling
 * goes through fillCallInformation, then showCallParty, then callUpdate, which maps engine states
 * to the status line and buttons. The m_callInfoFilled flag decides whether an event refills the
 * page or only updates it. Once the call is talking, a timer rewrites the status with the running
 * time and mirrors it to the keypad page. When the current call is released, closeForEndedCall
 * closes the popup. It sets m_closingForEndedCall so that windowClosed does not hang up.
 */
#include "views/calls/oncallview.h"

#include "api/settingdata.h"
#include "base/logger.h"
#include "views/calls/callwindow.h"
#include "session/callsession.h"
#include "sip/partytext.h"
#include "views/calls/calllabels.h"
#include "storage/settingkeys.h"
#include "views/calls/oncalldialerview.h"

#include <QKeyEvent>
#include <QTime>
#include <QTimer>

#include <linphone/core.h>

namespace {
const QString kIncoming = QStringLiteral("着信中");
const QString kOutgoing = QStringLiteral("発信中");
const QString kTalking = QStringLiteral("通話中");
const QString kHeld = QStringLiteral("保留中");
const QString kHeldByRemote = QStringLiteral("相手保留中");
const QString kRefresh = QStringLiteral("refresh");
const QString kClockFormat = QStringLiteral("hh:mm:ss");
// The clock is recomputed from m_callStart on every tick, so late or skipped ticks do not drift
// the shown time.
constexpr int kCallTimerMs = 100;

const QString kLogViewWillAppear = QStringLiteral("[OnCallView] viewWillAppear");
const QString kLogViewWillAppearEnd = QStringLiteral("[OnCallView] viewWillAppear end");
const QString kLogLabels = QStringLiteral("[OnCallView] viewWillAppear setProperty : ");
const QString kLogCallUpdate = QStringLiteral("[OnCallView] callUpdate state %1 special_message %2");
const QString kLogStatus = QStringLiteral("[OnCallView] setPhoneStatusText Status %1");
const QString kLogEvent = QStringLiteral("[OnCallView] slot_LinphoneCallUpdate");
const QString kLogEventEnd = QStringLiteral("[OnCallView] callUpdateEvent end");
const QString kLogTransfer = QStringLiteral("[OnCallView] onTransferClick");
const QString kLogHangup = QStringLiteral("slot_hangupbutton_click");
const QString kLogPhoneStatus = QStringLiteral("[OnCallView] phoneStatusUpdated:");
const QString kLogNoCurrentCall = QStringLiteral("[OnCallView] no current call, window closed");

// The status line for a change of the current call; empty for changes that leave it as it is.
QString statusTextOf(CallEvent::Phase phase)
{
    switch (phase) {
    case CallEvent::Phase::Outgoing:
        return kOutgoing;
    case CallEvent::Phase::Talking:
        return kTalking;
    case CallEvent::Phase::Held:
        return kHeld;
    case CallEvent::Phase::HeldByRemote:
        return kHeldByRemote;
    default:
        return {};
    }
}
} // namespace

OnCallView::OnCallView(CallWindow *popup, CallSession *session, SettingData *settings, QWidget *parent)
    : QuickView(parent), m_popup(popup), m_session(session), m_settings(settings)
{
    loadDocument(QStringLiteral("mOnCallView"), QStringLiteral("oncallview.qml"));
    if (m_session)
        connect(m_session, &CallSession::callChanged, this, &OnCallView::onCallChanged);
}

void OnCallView::viewWillAppear()
{
    writeLog(kLogViewWillAppear);
    // The flag is cleared so the page is refilled from the session even if a previous call had
    // filled it.
    m_callInfoFilled = false;
    fillCallInformation();
    writeLog(kLogViewWillAppearEnd);
}

// The session already holds the current call's party (it came with the call's first event), so the
// page is filled at once; without a current call the call ended before this page was shown.
void OnCallView::fillCallInformation()
{
    if (m_callInfoFilled)
        return;
    if (!m_session || !m_session->current().exists()) {
        closeWithoutCall();
        return;
    }
    showCallParty();
}

// The page is shown but there is no current call: the call ended before this page existed (the first
// call after start, cancelled while the window was still being built). The window follows the call's
// end as if its release had come.
void OnCallView::closeWithoutCall()
{
    // This does nothing unless this page is the popup's current page and the popup is shown.
    if (!m_popup || m_popup->currentPage() != this || !m_popup->isShown())
        return;
    writeLog(kLogNoCurrentCall);
    stopCallTimer();
    closeForEndedCall();
}

void OnCallView::closeForEndedCall()
{
    // The window closes because its call has ended. A call that began to ring meanwhile (its event is
    // queued behind this one) is not the window's to end.
    m_closingForEndedCall = true;
    if (m_popup)
        m_popup->closeWindow();
    m_closingForEndedCall = false;
}

void OnCallView::showCallParty()
{
    const CallSession::Call &call = m_session->current();
    const CallParty &party = call.party;
    const CallLabels labels = CallLabels::of(party.number, party.name, party.organization);
    m_mainText = labels.main;
    m_sub1Text = labels.sub1;
    m_sub2Text = labels.sub2;
    // The AI number and scenario matter only when the company has several numbers.
    const int outboundCount =
        m_settings ? m_settings->getAccounts().value(SettingKeys::outlinePhoneNumberCount).toInt() : 0;
    m_sub3Text.clear();
    // With two or more outbound numbers, scenario "S" and AI number "N" give "S(N)". With fewer,
    // the fourth label stays empty.
    if (outboundCount >= 2) {
        m_sub3Text = party.scenarioName;
        if (!party.aiPhoneNumber.isEmpty())
            m_sub3Text += QLatin1Char('(') + party.aiPhoneNumber + QLatin1Char(')');
    }

    // The texts are stored after shownPartyText, so the keypad page receives them already
    // converted.
    for (QString *text : {&m_mainText, &m_sub1Text, &m_sub2Text, &m_sub3Text})
        *text = PartyText::shownPartyText(*text);
    writeLog(kLogLabels + m_mainText + QLatin1Char(' ') + m_sub1Text + QLatin1Char(' ') + m_sub2Text
             + QLatin1Char(' ') + m_sub3Text);
    setRootProperty("mainLabel", m_mainText);
    setRootProperty("sub1Label", m_sub1Text);
    setRootProperty("sub2Label", m_sub2Text);
    setRootProperty("sub3Label", m_sub3Text);
    setRootProperty("isBlinking", call.ringing());
    // Mute and hold are synced from the session only once media flows. In earlier states the
    // buttons keep their values.
    if (call.state == LinphoneCallStateStreamsRunning) {
        setRootProperty("micSelected", m_session->micMuted());
        setRootProperty("pauseSelected", m_session->currentHeld());
    }

    // The flag is set before callUpdate, so later events take the update path in onCallChanged
    // instead of refilling.
    m_callInfoFilled = true;
    callUpdate(call.state);
}

void OnCallView::callUpdate(int state)
{
    writeLog(kLogCallUpdate.arg(state).arg(QString()));
    // States not listed change neither the status text nor enableButton; the buttons are enabled
    // only once streams run.
    switch (state) {
    case LinphoneCallStateIncomingReceived:
        setRootProperty("enableButton", false);
        setPhoneStatusText(kIncoming);
        break;
    case LinphoneCallStateOutgoingInit:
    case LinphoneCallStateOutgoingProgress:
    case LinphoneCallStateOutgoingRinging:
    case LinphoneCallStateOutgoingEarlyMedia:
        setRootProperty("enableButton", false);
        setPhoneStatusText(kOutgoing);
        break;
    case LinphoneCallStateStreamsRunning:
        setRootProperty("enableButton", true);
        setPhoneStatusText(kTalking);
        break;
    default:
        break;
    }
}

void OnCallView::setPhoneStatusText(const QString &text)
{
    writeLog(kLogStatus.arg(text));
    // Once the call time runs, later status texts no longer replace it.
    if (m_callTimer)
        return;
    // onReceive is true only for the incoming text. Held texts leave it as it was.
    if (text == kIncoming)
        setRootProperty("onReceive", true);
    else if (text == kOutgoing || text == kTalking)
        setRootProperty("onReceive", false);
    m_statusText = text;
    setRootProperty("callStatus", text);
}

void OnCallView::onCallChanged(const CallEvent &event)
{
    writeLog(kLogEvent);
    // A release of the current call resets the toggles and closes the window. Clearing the fill
    // flag makes the next call's first event or appearance refill the page.
    if (event.ended() && event.release == CallEvent::Release::CurrentCall) {
        writeLog(kLogCallUpdate.arg(event.state).arg(QStringLiteral("current_call_released")));
        stopCallTimer();
        setRootProperty("micSelected", false);
        setRootProperty("pauseSelected", false);
        closeForEndedCall();
        m_callInfoFilled = false;
        writeLog(kLogEventEnd);
        return;
    }
    // Events for another leg, such as a consultation call, or for a call id other than the current
    // one are ignored.
    if (event.leg != CallEvent::Leg::Current || event.call != m_session->current().id)
        return;
    if (const QString status = statusTextOf(event.phase); !status.isEmpty()) {
        setPhoneStatusText(status);
        // On the first Talking event, setPhoneStatusText above has just set plain 通話中, and here
        // the timer starts. From then on setPhoneStatusText ignores texts, so the timer shows
        // holds itself. Later Talking events keep the first start time.
        if (event.phase == CallEvent::Phase::Talking && !m_callTimer) {
            m_callTimer = new QTimer(this);
            m_callTimer->setInterval(kCallTimerMs);
            connect(m_callTimer, &QTimer::timeout, this, &OnCallView::slot_call_timer);
            m_statusText = kTalking + QStringLiteral(" 00:00:00");
            setRootProperty("callStatus", m_statusText);
            m_callStart = QDateTime::currentDateTime();
            m_callTimer->start();
        }
    }
    if (m_callInfoFilled)
        callUpdate(event.state);
    else
        fillCallInformation();
    writeLog(kLogEventEnd);
}

void OnCallView::slot_call_timer()
{
    const qint64 elapsed = m_callStart.secsTo(QDateTime::currentDateTime());
    // The first tick already shows one second.
    const QString clock = QTime(0, 0).addSecs(int(1 + elapsed)).toString(kClockFormat);
    const bool held = m_session && m_session->currentHeld();
    m_statusText = (held ? kHeld : kTalking) + QLatin1Char(' ') + clock;
    setRootProperty("callStatus", m_statusText);
    // The keypad page, if it has been created, gets the same text each tick.
    if (OnCallDialerView *keypad = m_popup ? m_popup->onCallDialerView() : nullptr)
        keypad->setStatus(m_statusText);
}

void OnCallView::stopCallTimer()
{
    // Deleting a null pointer does nothing, so this may run with no timer. Clearing the pointer
    // lets setPhoneStatusText accept texts again and the next Talking event start a fresh timer.
    delete m_callTimer;
    m_callTimer = nullptr;
}

void OnCallView::slot_micbutton_click()
{
    if (!m_session)
        return;
    // The button shows the state after the toggle: not muted becomes selected, then the session
    // mutes.
    setRootProperty("micSelected", !m_session->micMuted());
    m_session->toggleMute();
}

void OnCallView::slot_padbutton_click()
{
    if (!m_popup)
        return;
    m_popup->showOnCallDialer();
    if (OnCallDialerView *keypad = m_popup->onCallDialerView()) {
        keypad->setCallInformation(m_mainText, m_sub1Text, m_sub2Text, m_sub3Text);
        keypad->setStatus(m_statusText);
    }
}

void OnCallView::slot_pausebutton_click()
{
    if (!m_session)
        return;
    // As with mute, the hold button is set from the current hold state before toggling.
    setRootProperty("pauseSelected", !m_session->currentHeld());
    m_session->toggleHold();
}

void OnCallView::slot_transferbutton_click()
{
    writeLog(kLogTransfer);
    if (!m_session)
        return;
    // The hold button is shown selected before the transfer starts, unless the call is already
    // held.
    if (!m_session->currentHeld())
        setRootProperty("pauseSelected", true);
    m_session->beginTransfer();
    if (m_popup)
        m_popup->showTransferAddressView();
}

void OnCallView::slot_hangupbutton_click()
{
    writeLog(kLogHangup);
    if (m_session)
        m_session->hangUp();
    // Hang-up and answer both stop the blinking and drop stay-on-top, whatever the session did.
    setRootProperty("isBlinking", false);
    if (m_popup)
        m_popup->setStayOnTop(false);
}

void OnCallView::slot_answerbutton_click()
{
    if (m_session)
        m_session->answer();
    setRootProperty("isBlinking", false);
    if (m_popup)
        m_popup->setStayOnTop(false);
}

void OnCallView::keyPressEvent(QKeyEvent *event)
{
    const bool ringing = m_session && m_session->isRinging();
    const bool inCall = m_session && m_session->inCall();
    const bool control = event->modifiers() == Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (ringing) {
            slot_answerbutton_click();
            return;
        }
        break;
    case Qt::Key_Escape:
        // Escape is consumed in every state, so it never reaches the base handler.
        if (ringing)
            slot_hangupbutton_click();
        return;
    case Qt::Key_M:
        if (control && inCall) {
            slot_micbutton_click();
            return;
        }
        break;
    case Qt::Key_H:
        if (control && inCall) {
            slot_pausebutton_click();
            return;
        }
        break;
    default:
        break;
    }
    // Every key not handled above goes to the base handler.
    QuickView::keyPressEvent(event);
}

void OnCallView::slot_callStateUpdate(QString message)
{
    writeLog(kLogPhoneStatus + message);
    if (message != kRefresh || !m_session)
        return;
    // Only the "refresh" message resyncs the toggles, and only in running, paused or resuming
    // states.
    const int state = m_session->current().state;
    if (state == LinphoneCallStateStreamsRunning || state == LinphoneCallStatePaused
        || state == LinphoneCallStateResuming) {
        setRootProperty("micSelected", m_session->micMuted());
        setRootProperty("pauseSelected", m_session->currentHeld());
    }
}

void OnCallView::windowClosed(bool endCall)
{
    m_mainText.clear();
    m_sub1Text.clear();
    m_sub2Text.clear();
    m_sub3Text.clear();
    m_statusText.clear();
    // Every label and flag is emptied so the next call starts from a blank page.
    for (const char *label : {"mainLabel", "sub1Label", "sub2Label", "sub3Label", "callStatus"})
        setRootProperty(label, QString());
    for (const char *flag : {"micSelected", "pauseSelected", "onReceive", "enableButton", "isBlinking"})
        setRootProperty(flag, false);
    stopCallTimer();
    // Closing the popup ends the call, or declines it while it rings; with no call there is nothing to
    // end.
    if (endCall && !m_closingForEndedCall && m_session && !m_session->isIdle())
        m_session->hangUp();
}
