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
    Outcome outcome;
    CallEvent &event = outcome.event;
    // Read before the call may leave its slot (which frees its record).
    event.call = CallInfo::idOf(call);
    bool described = true; // a call turned away as busy gets no party

    switch (state) {
    case LinphoneCallStateIncomingReceived:
        writeLog(logIncomingReceived);
        described = onIncomingReceived(call, outcome);
        event.phase = CallEvent::Phase::Incoming;
        break;
    case LinphoneCallStateOutgoingInit:
        writeLog(logOutgoingInit);
        onOutgoingInit(outcome, call);
        event.phase = CallEvent::Phase::Outgoing;
        break;
    case LinphoneCallStateOutgoingProgress:
    case LinphoneCallStateOutgoingRinging:
    case LinphoneCallStateOutgoingEarlyMedia:
        writeLog(logStatePrefix + QString::number(int(state)));
        event.phase = CallEvent::Phase::Outgoing;
        break;
    case LinphoneCallStateStreamsRunning:
        writeLog(logStreamsRunning);
        if (legOf(call) == CallEvent::Leg::None)
            writeLog(logNotMatchCall);
        event.phase = CallEvent::Phase::Talking;
        stopLoopingSound();
        break;
    case LinphoneCallStatePaused:
        writeLog(logPaused);
        event.phase = CallEvent::Phase::Held;
        if (call == m_slots.current())
            playSound(holdSound, CallSoundSink::LoopForever);
        break;
    case LinphoneCallStatePausedByRemote:
        writeLog(logPausedByRemote);
        event.phase = CallEvent::Phase::HeldByRemote;
        break;
    case LinphoneCallStateEnd:
    case LinphoneCallStateError:
    case LinphoneCallStateReleased:
        writeLog(state == LinphoneCallStateEnd ? logEnd : logReleased);
        stopLoopingSound();
        event.phase = CallEvent::Phase::Ended;
        if (const LinphoneCallLog *log = linphone_call_get_call_log(call))
            event.missed = linphone_call_log_get_status(log) == LinphoneCallMissed;
        event.leg = legOf(call);
        onEnded(call, event);
        described = false;
        break;
    default:
        writeLog(logStatePrefix + QString::number(int(state)));
        break;
    }

    event.kind = CallEvent::Kind::State;
    event.state = int(state);
    event.message = QString::fromUtf8(message);
    event.incoming = linphone_call_get_dir(call) == LinphoneCallIncoming;
    if (event.phase != CallEvent::Phase::Ended)
        event.leg = legOf(call);
    if (const CallInfo *info = CallInfo::of(call); info && info->party)
        event.party = *info->party;
    else if (described)
        event.party = CallParty::of(call);

    // Released is the core's last word on a call: a record attached after the call left its slot
    // (or to a call that never had one, such as a call declined as busy) is freed here.
    if (state == LinphoneCallStateReleased)
        CallInfo::release(call);

    m_slots.publish(m_snapshot);
    return outcome;
}

CallEvent CallStateHandler::describe(LinphoneCall *call, CallEvent::Kind kind) const
{
    CallEvent event;
    event.kind = kind;
    event.call = CallInfo::idOf(call);
    event.state = int(linphone_call_get_state(call));
    event.leg = legOf(call);
    event.incoming = linphone_call_get_dir(call) == LinphoneCallIncoming;
    event.party = CallParty::of(call);
    return event;
}

CallEvent::Leg CallStateHandler::legOf(LinphoneCall *call) const
{
    if (call == m_slots.current())
        return CallEvent::Leg::Current;
    if (call == m_slots.transfer())
        return CallEvent::Leg::Transfer;
    return CallEvent::Leg::None;
}

bool CallStateHandler::onIncomingReceived(LinphoneCall *call, Outcome &outcome)
{
    if (m_slots.anyInUse()) {
        writeLog(logBusyDecline);
        // The core may report the declined call's end from inside this call; nothing of the call's
        // record is touched afterwards.
        linphone_call_decline(call, LinphoneReasonBusy);
        return false;
    }
    m_slots.takeCurrent(call);

    // The screens read the caller back from the remote address, so the names found here are written
    // onto it.
    auto *remote = const_cast<LinphoneAddress *>(linphone_call_get_remote_address(call));
    const QString remoteDisplay = QString::fromUtf8(linphone_address_get_display_name(remote));
    const QString remoteUser = QString::fromUtf8(linphone_address_get_username(remote));

    QString displayText = PartyText::displayText(remoteDisplay, remoteUser);

    const LinphoneCallParams *params = linphone_call_get_remote_params(call);
    CallerHeader caller;
    if (params) {
        caller = parseCallerHeader(params);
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
    // The party is read here, from the header just parsed: the caller header is parsed once a call.
    CallParty::of(call, params ? &caller : nullptr);
    outcome.incomingTaken = true;
    return true;
}

void CallStateHandler::onOutgoingInit(Outcome &outcome, LinphoneCall *call)
{
    // Placing the consultation call puts it into the transfer slot once the invite returns (the engine
    // then reports it as Slotted).
    if (!m_slots.current()) {
        m_slots.takeCurrent(call);
        outcome.outgoingTaken = true;
    }
}

void CallStateHandler::onEnded(LinphoneCall *call, CallEvent &event)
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
                event.release = CallEvent::Release::CurrentCall;
        } else {
            writeLog(logCallerLeftDuringTransfer);
            event.release = CallEvent::Release::CurrentCallDuringTransfer;
        }
        m_slots.releaseCurrent();
    } else if (call == m_slots.transfer()) {
        event.release = m_slots.current() ? CallEvent::Release::TransferCall : CallEvent::Release::CurrentCall;
        m_slots.releaseTransfer();
    }
}

void CallStateHandler::playSound(const QString &file, int loops) const
{
    m_sounds.post([file, loops](CallSoundSink *sink) { sink->playSound(file, loops); });
}

void CallStateHandler::stopLoopingSound() const
{
    m_sounds.post([](CallSoundSink *sink) { sink->stopLoopingSound(); });
}
