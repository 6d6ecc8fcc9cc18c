#include "views/calls/oncallview.h"

#include "api/settingdata.h"
#include "app/mainwindow.h"
#include "app/popupwindow.h"
#include "base/logger.h"
#include "sip/callparty.h"
#include "sip/callupdateevent.h"
#include "sip/partytext.h"
#include "sip/sipphone.h"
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
const QString kRefresh = QStringLiteral("refresh");
const QString kCurrentCallReleased = QStringLiteral("current_call_released");
const QString kClockFormat = QStringLiteral("hh:mm:ss");
constexpr int kCallTimerMs = 100;
constexpr int kDeclined = 3; // LinphoneReasonDeclined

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
} // namespace

OnCallView::OnCallView(PopupWindow *popup, QWidget *parent)
    : QuickView(parent), m_popup(popup), m_settings(MainWindow::instance() ? MainWindow::instance()->settingData() : nullptr)
{
    loadDocument(QStringLiteral("mOnCallView"), QStringLiteral("oncallview.qml"));
    if (g_SipPhone)
        connect(g_SipPhone, &SipPhone::signal_LinphoneCallUpdate, this, &OnCallView::slot_LinphoneCallUpdate);
    if (m_popup)
        connect(m_popup, &PopupWindow::signal_callStateUpdate, this, &OnCallView::slot_callStateUpdate);
}

bool OnCallView::isCurrentCall(const QString &call) const
{
    if (!g_SipPhone || call.isEmpty())
        return false;
    const quintptr current = g_SipPhone->snapshot().current.handle;
    return current != 0 && call == QString::number(current, 16);
}

void OnCallView::viewWillAppear()
{
    writeLog(kLogViewWillAppear);
    m_callInfoFilled = false;
    fillCallInformation();
    writeLog(kLogViewWillAppearEnd);
}

void OnCallView::fillCallInformation()
{
    if (m_callInfoFilled || m_callInfoAsked)
        return;
    // The engine resolves the party; the labels are filled when its answer comes back to this (GUI)
    // thread. One question at a time: the answer is about the call that is current when it is asked.
    m_callInfoAsked = true;
    CallParty::ofCurrentCall(g_SipPhone).then(this, [this](const std::optional<CallParty> &party) {
        m_callInfoAsked = false;
        // A call that ended meanwhile is not shown; the next event asks again.
        if (party && !m_callInfoFilled && isCurrentCall(party->handle)) {
            showCallParty(*party);
            return;
        }
        if (!party)
            closeWithoutCall();
    });
}

// The page is shown but the engine has no current call: the call ended before this page existed (the
// first call after start, cancelled while the window was still being built, ends before the page
// listens to the engine's events). The window follows the call's end as if the event had come.
void OnCallView::closeWithoutCall()
{
    if (!m_popup || m_popup->currentPage() != this || !m_popup->isVisible())
        return;
    if (!g_SipPhone || g_SipPhone->snapshot().current.handle != 0)
        return; // a new call took the slot meanwhile; its own events drive the page
    writeLog(kLogNoCurrentCall);
    stopCallTimer();
    m_closingForEndedCall = true;
    if (MainWindow *window = MainWindow::instance())
        window->hidePopupWindow();
    m_closingForEndedCall = false;
}

void OnCallView::showCallParty(const CallParty &party)
{
    const CallLabels labels = CallLabels::of(party.number, party.name, party.organization);
    m_mainText = labels.main;
    m_sub1Text = labels.sub1;
    m_sub2Text = labels.sub2;
    // The AI number and scenario matter only when the company has several numbers.
    const int outboundCount =
        m_settings ? m_settings->getAccounts().value(SettingKeys::outlinePhoneNumberCount).toInt() : 0;
    m_sub3Text.clear();
    if (outboundCount >= 2) {
        m_sub3Text = party.scenarioName;
        if (!party.aiPhoneNumber.isEmpty())
            m_sub3Text += QLatin1Char('(') + party.aiPhoneNumber + QLatin1Char(')');
    }

    for (QString *text : {&m_mainText, &m_sub1Text, &m_sub2Text, &m_sub3Text})
        *text = PartyText::shownPartyText(*text);
    writeLog(kLogLabels + m_mainText + QLatin1Char(' ') + m_sub1Text + QLatin1Char(' ') + m_sub2Text
             + QLatin1Char(' ') + m_sub3Text);
    setRootProperty("mainLabel", m_mainText);
    setRootProperty("sub1Label", m_sub1Text);
    setRootProperty("sub2Label", m_sub2Text);
    setRootProperty("sub3Label", m_sub3Text);
    setRootProperty("isBlinking", party.state == LinphoneCallStateIncomingReceived);
    if (party.state == LinphoneCallStateStreamsRunning && g_SipPhone) {
        setRootProperty("micSelected", g_SipPhone->isMicMuted());
        setRootProperty("pauseSelected", g_SipPhone->currentCallHoldState() == 1);
    }

    m_callInfoFilled = true;
    callUpdate(party.handle, party.state, QString());
}

void OnCallView::callUpdate(const QString &call, int state, const QString &specialMessage)
{
    writeLog(kLogCallUpdate.arg(state).arg(specialMessage));
    if (isCurrentCall(call) || specialMessage == kCurrentCallReleased) {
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
        case LinphoneCallStateError:
        case LinphoneCallStateEnd:
        case LinphoneCallStateReleased:
            if (specialMessage == kCurrentCallReleased) {
                stopCallTimer();
                setRootProperty("micSelected", false);
                setRootProperty("pauseSelected", false);
                // The window closes because its call has ended. A call that began to ring meanwhile
                // (its event is queued behind this one) is not the window's to end.
                m_closingForEndedCall = true;
                if (MainWindow *window = MainWindow::instance())
                    window->hidePopupWindow();
                m_closingForEndedCall = false;
                m_callInfoFilled = false;
            }
            break;
        default:
            break;
        }
    }
    if (!m_callInfoFilled)
        fillCallInformation();
}

void OnCallView::setPhoneStatusText(const QString &text)
{
    writeLog(kLogStatus.arg(text));
    // Once the call time runs, later status texts no longer replace it.
    if (m_callTimer)
        return;
    if (text == kIncoming)
        setRootProperty("onReceive", true);
    else if (text == kOutgoing || text == kTalking)
        setRootProperty("onReceive", false);
    m_statusText = text;
    setRootProperty("callStatus", text);
}

void OnCallView::slot_LinphoneCallUpdate(QMap<QString, QString> params)
{
    writeLog(kLogEvent);
    const QString call = params.value(CallUpdateEvent::call);
    const int state = params.value(CallUpdateEvent::state).toInt();
    const QString phonestatus = params.value(CallUpdateEvent::phonestatus);
    const QString special = params.value(CallUpdateEvent::specialMessage);
    if (isCurrentCall(call) && !phonestatus.isEmpty()) {
        setPhoneStatusText(phonestatus);
        if (phonestatus == kTalking && !m_callTimer) {
            m_callTimer = new QTimer(this);
            m_callTimer->setInterval(kCallTimerMs);
            connect(m_callTimer, &QTimer::timeout, this, &OnCallView::slot_call_timer);
            m_statusText = kTalking + QStringLiteral(" 00:00:00");
            setRootProperty("callStatus", m_statusText);
            m_callStart = QDateTime::currentDateTime();
            m_callTimer->start();
        }
    }
    callUpdate(call, state, special);
    writeLog(kLogEventEnd);
}

void OnCallView::slot_call_timer()
{
    const qint64 elapsed = m_callStart.secsTo(QDateTime::currentDateTime());
    // The first tick already shows one second.
    const QString clock = QTime(0, 0).addSecs(int(1 + elapsed)).toString(kClockFormat);
    const bool held = g_SipPhone && g_SipPhone->currentCallHoldState() == 1;
    m_statusText = (held ? kHeld : kTalking) + QLatin1Char(' ') + clock;
    setRootProperty("callStatus", m_statusText);
    if (OnCallDialerView *keypad = m_popup ? m_popup->onCallDialerView() : nullptr)
        keypad->setStatus(m_statusText);
}

void OnCallView::stopCallTimer()
{
    delete m_callTimer;
    m_callTimer = nullptr;
}

void OnCallView::slot_micbutton_click()
{
    if (!g_SipPhone)
        return;
    setRootProperty("micSelected", !g_SipPhone->isMicMuted());
    g_SipPhone->toggleMic();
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
    if (!g_SipPhone)
        return;
    setRootProperty("pauseSelected", g_SipPhone->currentCallHoldState() == 0);
    g_SipPhone->requestHoldToggle();
}

void OnCallView::slot_transferbutton_click()
{
    writeLog(kLogTransfer);
    if (g_SipPhone && g_SipPhone->currentCallHoldState() == 0) {
        setRootProperty("pauseSelected", true);
        g_SipPhone->requestHoldToggle();
        g_SipPhone->transferProcessing = true;
    }
    if (m_popup)
        m_popup->showTransferAddressView();
}

void OnCallView::slot_hangupbutton_click()
{
    writeLog(kLogHangup);
    if (g_SipPhone)
        g_SipPhone->requestHangup(kDeclined);
    setRootProperty("isBlinking", false);
    if (MainWindow *window = MainWindow::instance())
        window->setPopupWindowStayTop(false);
}

void OnCallView::slot_answerbutton_click()
{
    if (g_SipPhone && g_SipPhone->isIncomingRinging())
        g_SipPhone->requestAccept();
    setRootProperty("isBlinking", false);
    if (MainWindow *window = MainWindow::instance())
        window->setPopupWindowStayTop(false);
}

void OnCallView::keyPressEvent(QKeyEvent *event)
{
    const bool ringing = g_SipPhone && g_SipPhone->isIncomingRinging();
    const bool inCall = g_SipPhone && !ringing && !g_SipPhone->isIdle();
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
    QuickView::keyPressEvent(event);
}

void OnCallView::slot_callStateUpdate(QString message)
{
    writeLog(kLogPhoneStatus + message);
    if (message != kRefresh || !g_SipPhone)
        return;
    const int state = g_SipPhone->snapshot().current.state;
    if (state == LinphoneCallStateStreamsRunning || state == LinphoneCallStatePaused
        || state == LinphoneCallStateResuming) {
        setRootProperty("micSelected", g_SipPhone->isMicMuted());
        setRootProperty("pauseSelected", g_SipPhone->currentCallHoldState() == 1);
    }
}

void OnCallView::windowClosed(bool endCall)
{
    m_mainText.clear();
    m_sub1Text.clear();
    m_sub2Text.clear();
    m_sub3Text.clear();
    m_statusText.clear();
    for (const char *label : {"mainLabel", "sub1Label", "sub2Label", "sub3Label", "callStatus"})
        setRootProperty(label, QString());
    for (const char *flag : {"micSelected", "pauseSelected", "onReceive", "enableButton", "isBlinking"})
        setRootProperty(flag, false);
    stopCallTimer();
    // Closing the popup ends the call, or declines it while it rings; with no call there is nothing to
    // end.
    if (endCall && !m_closingForEndedCall && g_SipPhone && !g_SipPhone->isIdle())
        g_SipPhone->requestHangup(kDeclined);
}
