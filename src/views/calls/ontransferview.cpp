#include "views/calls/ontransferview.h"

#include "app/popupwindow.h"
#include "base/logger.h"
#include "sip/callparty.h"
#include "sip/callupdateevent.h"
#include "sip/partytext.h"
#include "sip/sipphone.h"
#include "views/calls/calllabels.h"
#include "views/calls/callwarning.h"

#include <QTime>
#include <QTimer>

#include <linphone/core.h>

const QString OnTransferView::kCalling = QStringLiteral("転送発信中");
const QString OnTransferView::kTalking = QStringLiteral("転送先通話中");
const QString OnTransferView::kHeld = QStringLiteral("転送先保留中");
const QString OnTransferView::kCallerLeft = QStringLiteral("通話先が切断されました、これから転送処理できません。");

namespace {
const QString kTransferCallReleased = QStringLiteral("transferCall_released");
const QString kCallerReleasedInTransfer = QStringLiteral("intransfer_current_call_released");
const QString kRefresh = QStringLiteral("refresh");
const QString kClockFormat = QStringLiteral("hh:mm:ss");
constexpr int kCallTimerMs = 100;
// The in-call page refreshes its buttons this much later (the resume is under way).
constexpr int kRefreshDelayMs = 200;
// The main window's transfer message follows 転送 after this delay.
constexpr int kTransferEndDelayMs = 1000;
constexpr int kDeclined = 3; // LinphoneReasonDeclined

const QString kLogEvent = QStringLiteral("[OnTransferView] slot_LinphoneCallUpdate");
const QString kLogEventState = QStringLiteral("[OnTransferView] slot_LinphoneCallUpdate state : %1 %2");
const QString kLogStatus = QStringLiteral("[OnTransferView] setPhoneStatusText Status %1");
const QString kLogEventEnd = QStringLiteral("[OnTransferView] callUpdateEvent end");
const QString kLogCallUpdate = QStringLiteral("[OnTransferView] callUpdate state %1 special_message %2");
const QString kLogCancel = QStringLiteral("[OnTransferCall] cancel_clicked");
const QString kLogTransfer = QStringLiteral("[OnTransferCall] 転送 clicked");
} // namespace

OnTransferView::OnTransferView(PopupWindow *popup, SipPhone *phone, QWidget *parent)
    : QuickView(parent), m_popup(popup), m_phone(phone)
{
    loadDocument(QStringLiteral("mOnTransferView"), QStringLiteral("ontransferView.qml"));
    if (m_phone)
        connect(m_phone, &SipPhone::signal_LinphoneCallUpdate, this, &OnTransferView::slot_LinphoneCallUpdate);
}

bool OnTransferView::isTransferCall(const QString &call) const
{
    if (!m_phone || call.isEmpty())
        return false;
    const quintptr transfer = m_phone->snapshot().transfer.handle;
    return transfer != 0 && call == QString::number(transfer, 16);
}

void OnTransferView::viewWillAppear()
{
    if (!m_phone)
        return;
    // The engine may have gone on while the page was being made: events sent before the page existed
    // did not reach it. The published slot tells where the consultation call stands now.
    const EngineSnapshot::Slot transfer = m_phone->snapshot().transfer;
    if (transfer.handle == 0) {
        // Already over (refused at once): back to the caller, as on its release.
        finish();
        return;
    }
    callUpdate(QString::number(transfer.handle, 16), transfer.state, QString());
    if (isConnected(transfer.state))
        startCallTimer();
    else
        setStatus(kCalling);
    CallParty::ofTransferCall(m_phone, this, [this](std::optional<CallParty> party) {
        if (!party || m_finished)
            return;
        const CallLabels labels = CallLabels::of(party->number, party->name, party->organization);
        // Far-end texts as the in-call page shows them: plain and of bounded length.
        m_mainText = PartyText::shownPartyText(labels.main);
        m_sub1Text = PartyText::shownPartyText(labels.sub1);
        m_sub2Text = PartyText::shownPartyText(labels.sub2);
        setRootProperty("mainLabel", m_mainText);
        setRootProperty("sub1Label", m_sub1Text);
        setRootProperty("sub2Label", m_sub2Text);
    });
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

void OnTransferView::slot_LinphoneCallUpdate(QMap<QString, QString> params)
{
    writeLog(kLogEvent);
    const QString call = params.value(CallUpdateEvent::call);
    const int state = params.value(CallUpdateEvent::state).toInt();
    const QString message = params.value(CallUpdateEvent::message);
    const QString phonestatus = params.value(CallUpdateEvent::phonestatus);
    const QString special = params.value(CallUpdateEvent::specialMessage);
    writeLog(kLogEventState.arg(state).arg(message));
    // A page whose consultation is over follows nothing more (a later transfer has a page of its own).
    if (m_finished)
        return;

    // The consultation call's texts; "転送発信中" names the call only once it has its slot, so it is
    // taken whatever call it names.
    if ((isTransferCall(call) && !phonestatus.isEmpty()) || phonestatus == kCalling) {
        setStatus(phonestatus);
        if (phonestatus == kTalking)
            startCallTimer();
    }
    callUpdate(call, state, special);
    writeLog(kLogEventEnd);
}

void OnTransferView::callUpdate(const QString &call, int state, const QString &specialMessage)
{
    writeLog(kLogCallUpdate.arg(state).arg(specialMessage));
    if (specialMessage == kCallerReleasedInTransfer) {
        // The consultation call stays up; the user ends it with キャンセル.
        showCallerLeftWarning();
        return;
    }
    if (!isTransferCall(call) && specialMessage != kTransferCallReleased)
        return;
    const bool ended = state == LinphoneCallStateError || state == LinphoneCallStateEnd || state == LinphoneCallStateReleased;
    if (ended && specialMessage == kTransferCallReleased)
        finish();
}

void OnTransferView::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    stopCallTimer();
    if (m_phone) {
        m_phone->transferProcessing = false;
        // Back to the held caller. After 転送 the caller is being handed over: resuming it would pull
        // it back while it joins the target; the engine ends its leg once the far end reports.
        if (!m_transferRequested)
            m_phone->requestHoldToggle();
    }
    if (!m_popup)
        return;
    m_popup->showOnCallView();
    QTimer::singleShot(kRefreshDelayMs, m_popup, [popup = m_popup] { Q_EMIT popup->signal_callStateUpdate(kRefresh); });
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
    const bool held = m_phone && m_phone->transferCallHoldState() == 1;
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
    if (m_phone)
        m_phone->requestHangup(kDeclined);
}

void OnTransferView::slot_transfer_click()
{
    writeLog(kLogTransfer);
    if (!m_phone)
        return;
    m_transferRequested = true;
    m_phone->requestAttendedTransfer();
    QTimer::singleShot(kTransferEndDelayMs, this, [this] {
        Q_EMIT m_phone->signal_LinphoneCallUpdate(
            {{CallUpdateEvent::message, m_mainText}, {CallUpdateEvent::specialMessage, CallUpdateEvent::transferEnd}});
    });
}

bool OnTransferView::windowClosed()
{
    stopCallTimer();
    if (!m_phone || m_phone->isIdle())
        return false;
    m_phone->requestHangup(kDeclined);
    return true;
}
