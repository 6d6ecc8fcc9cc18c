#include "sip/callstatehandler.h"

#include "sip/partytext.h"

#include "base/logger.h"
#include "sip/callerheader.h"
#include "sip/callinfo.h"
#include "sip/callslots.h"
#include "sip/remoteaddress.h"
#include "sip/enginesnapshot.h"
#include "sip/sipphonetexts.h"

using namespace SipPhoneTexts;

namespace {
QString customHeader(const LinphoneCallParams *params, const char *name)
{
    return params ? QString::fromUtf8(linphone_call_params_get_custom_header(params, name)) : QString();
}
} // namespace

bool worthRedialling(const QString &number)
{
    return number != QLatin1String("999") && !number.contains(QLatin1String("internal"));
}

CallStateHandler::CallStateHandler(CallSlots &callSlots, EngineSnapshot &snapshot,
                                   const GuiTarget<CallSoundSink> &sounds)
    : m_slots(callSlots)
    , m_snapshot(snapshot)
    , m_sounds(sounds)
    , m_alertInfo(QStringLiteral("info=([0-9]*)"))
{
}

CallStateHandler::Outcome CallStateHandler::handle(LinphoneCall *call, LinphoneCallState state, const char *message)
{
    CallInfo::ensure(call);
    Outcome outcome;
    Status status;

    switch (state) {
    case LinphoneCallStateIncomingReceived:
        writeLog(logIncomingReceived);
        onIncomingReceived(call, outcome);
        break;
    case LinphoneCallStateOutgoingInit:
        writeLog(logOutgoingInit);
        onOutgoingInit(status, outcome, call);
        break;
    case LinphoneCallStateStreamsRunning:
        writeLog(logStreamsRunning);
        status.phonestatus = slotText(call, statusTalking, statusTransferTalking, true);
        stopLoopingSound();
        break;
    case LinphoneCallStatePaused:
        writeLog(logPaused);
        status.phonestatus = slotText(call, statusHeld, statusTransferHeld);
        if (call == m_slots.current())
            playSound(holdSound, CallSoundSink::LoopForever);
        break;
    case LinphoneCallStatePausedByRemote:
        writeLog(logPausedByRemote);
        status.phonestatus = slotText(call, statusHeldByRemote, statusTransferHeldByRemote);
        break;
    case LinphoneCallStateEnd:
    case LinphoneCallStateError:
    case LinphoneCallStateReleased:
        writeLog(state == LinphoneCallStateEnd ? logEnd : logReleased);
        stopLoopingSound();
        onEnded(call, status);
        break;
    default:
        writeLog(logStatePrefix + QString::number(int(state)));
        break;
    }

    // Released is the core's last word on a call: a record attached after the call left its slot
    // (or to a call that never had one, such as a call declined as busy) is freed here.
    if (state == LinphoneCallStateReleased)
        CallInfo::release(call);

    m_slots.publish(m_snapshot);
    outcome.event = CallUpdateEvent::make(call, state, message, status.phonestatus, status.specialMessage);
    return outcome;
}

void CallStateHandler::onIncomingReceived(LinphoneCall *call, Outcome &outcome)
{
    if (m_slots.anyInUse()) {
        writeLog(logBusyDecline);
        // The core may report the declined call's end from inside this call; nothing of the call's
        // record is touched afterwards.
        linphone_call_decline(call, LinphoneReasonBusy);
        return;
    }
    m_slots.takeCurrent(call);

    // The screens read the caller back from the remote address, so the names found here are written
    // onto it.
    auto *remote = const_cast<LinphoneAddress *>(linphone_call_get_remote_address(call));
    const QString remoteDisplay = QString::fromUtf8(linphone_address_get_display_name(remote));
    const QString remoteUser = QString::fromUtf8(linphone_address_get_username(remote));

    QString displayText = PartyText::displayText(remoteDisplay, remoteUser);

    const LinphoneCallParams *params = linphone_call_get_remote_params(call);
    if (params) {
        const CallerHeader caller = parseCallerHeader(params);
        // The parser's placeholder for a missing name is no name: the SIP display text stays.
        if (!caller.name.isEmpty() && caller.name != unknownCaller) {
            displayText = caller.name;
            linphone_address_set_display_name(remote, caller.name.toUtf8().constData());
        }
        if (!caller.organization.isEmpty())
            RemoteAddress::setHeader(remote, organizationHeader.toUtf8().constData(), caller.organization);
    }
    const QString alertInfo = customHeader(params, "alert-info");
    const QString bbCallId = customHeader(params, "BB-Callid");

    const QString number = PartyText::shownNumber(remoteUser);

    CallInfo *info = CallInfo::ensure(call);
    info->monitor = displayText == monitorCaller;
    info->displayName = (displayText.isEmpty() || displayText == number) ? unknownCaller : displayText;
    const QRegularExpressionMatch match = m_alertInfo.match(alertInfo);
    if (match.hasMatch())
        info->alertInfoNumber = match.captured(1);
    if (worthRedialling(number))
        m_snapshot.update([&](EngineSnapshot::Data &data) { data.lastCallerNumber = number; });
    info->callerNumber = number;
    info->number = number;
    info->callIdentifier = !bbCallId.isEmpty()
        ? bbCallId
        : QString::fromUtf8(linphone_call_log_get_call_id(linphone_call_get_call_log(call)));

    writeLog(logIncomingCallId.arg(info->callIdentifier));
    writeLog(logCallerNumber.arg(info->callerNumber));
    outcome.incomingTaken = true;
}

void CallStateHandler::onOutgoingInit(Status &status, Outcome &outcome, LinphoneCall *call)
{
    if (!m_slots.current()) {
        m_slots.takeCurrent(call);
        outcome.outgoingTaken = true;
        status.phonestatus = statusCalling;
    } else if (!m_slots.transfer()) {
        // Placing the consultation call puts it into the transfer slot once the invite returns.
        status.phonestatus = statusTransferCalling;
    }
}

void CallStateHandler::onEnded(LinphoneCall *call, Status &status)
{
    if (call == m_slots.current()) {
        writeLog(logCurrentCallEnd);
        const bool noTransferCall = m_slots.transfer() == nullptr;
        if (noTransferCall || m_slots.transferExecuted()) {
            switch (linphone_call_get_reason(call)) {
            case LinphoneReasonNone:
                playSound(hangupSound, 1);
                break;
            case LinphoneReasonBusy:
            case LinphoneReasonDeclined:
                playSound(failedSound, 1);
                break;
            default:
                break;
            }
            if (noTransferCall)
                status.specialMessage = currentCallReleased;
        } else {
            writeLog(logCallerLeftDuringTransfer);
            status.specialMessage = inTransferCurrentCallReleased;
        }
        m_slots.releaseCurrent();
    } else if (call == m_slots.transfer()) {
        status.specialMessage = m_slots.current() ? transferCallReleased : currentCallReleased;
        m_slots.releaseTransfer();
    }
}

QString CallStateHandler::slotText(LinphoneCall *call, const QString &forCurrent, const QString &forTransfer,
                                   bool logMismatch) const
{
    if (call == m_slots.current())
        return forCurrent;
    if (call == m_slots.transfer())
        return forTransfer;
    if (logMismatch)
        writeLog(logNotMatchCall);
    return {};
}

void CallStateHandler::playSound(const QString &file, int loops) const
{
    m_sounds.post([file, loops](CallSoundSink *sink) { sink->playSound(file, loops); });
}

void CallStateHandler::stopLoopingSound() const
{
    m_sounds.post([](CallSoundSink *sink) { sink->stopLoopingSound(); });
}
