/*
 * Keeps the screens' view of the current call, the consultation call and the transfer's progress,
 * updated from the SipPhone's call events and reports, and passes the screens' commands to that
 * phone. apply() sorts each event: transfer reports go to onTransferReport, a Slotted event fills
 * the consultation slot, an ended call clears slots according to its release kind, and any other
 * state event updates the slot of its leg, always before the signals go out. Commands check
 * m_phone first, since the QPointer becomes null once the phone is destroyed, and then mostly do
 * nothing.
 */
#include "session/callsession.h"

#include "sip/sipphone.h"

#include <linphone/core.h>

bool CallSession::Call::ringing() const
{
    // Only the IncomingReceived state counts; any later state of an incoming call is not ringing.
    return exists() && incoming && state == LinphoneCallStateIncomingReceived;
}

CallSession::CallSession(SipPhone *phone, QObject *parent) : QObject(parent), m_phone(phone)
{
    if (!phone)
        return;
    connect(phone, &SipPhone::signal_callEvent, this, &CallSession::apply);
    connect(phone, &SipPhone::signal_blindTransferResult, this, &CallSession::onBlindTransferResult);
    connect(phone, &SipPhone::signal_call_incoming, this, &CallSession::callIncoming);
    connect(phone, &SipPhone::signal_call_outcoming, this, &CallSession::callOutgoing);
    // The state is stored before the signal, so a slot that reads registrationState() sees the new
    // value.
    connect(phone, &SipPhone::signal_registration_state, this, [this](int state, const QString &userId) {
        m_registrationState = state;
        Q_EMIT registrationChanged(state, userId);
    });
}

// --- state ----------------------------------------------------------------------------------------------

bool CallSession::isIdle() const
{
    return !m_phone || m_phone->isIdle();
}

bool CallSession::isRinging() const
{
    return m_phone && m_phone->isIncomingRinging();
}

bool CallSession::micMuted() const
{
    return m_phone && m_phone->isMicMuted();
}

bool CallSession::currentHeld() const
{
    return m_phone && m_phone->currentCallHoldState() == 1;
}

bool CallSession::consultationHeld() const
{
    return m_phone && m_phone->transferCallHoldState() == 1;
}

QString CallSession::lastCallerNumber() const
{
    return m_phone ? m_phone->lastCallerNumber() : QString();
}

void CallSession::take(Call &call, const CallEvent &event)
{
    call.id = event.call;
    call.state = event.state;
    // Passing states (connected, pausing, resuming, updating) leave the call's phase as it was.
    if (event.phase != CallEvent::Phase::Other)
        call.phase = event.phase;
    call.incoming = event.incoming;
    call.party = event.party;
    // Set only the first time the call reaches Talking, so resuming after a hold keeps the
    // original start time.
    if (event.phase == CallEvent::Phase::Talking && !call.startedAt.isValid())
        call.startedAt = QDateTime::currentDateTime();
}

void CallSession::apply(const CallEvent &event)
{
    switch (event.kind) {
    case CallEvent::Kind::Transfer:
        onTransferReport(event);
        return;
    case CallEvent::Kind::Slotted:
        take(m_consultation, event);
        m_transfer = Transfer::Consulting;
        Q_EMIT callChanged(event);
        Q_EMIT consultationStarted();
        return;
    case CallEvent::Kind::State:
        break;
    }

    if (event.ended()) {
        switch (event.release) {
        // The caller's call ended outright: the whole transfer is reset, including any
        // consultation call.
        case CallEvent::Release::CurrentCall:
            m_current = {};
            m_consultation = {};
            m_transfer = Transfer::None;
            m_blind = false;
            Q_EMIT callChanged(event);
            Q_EMIT currentCallReleased();
            return;
        case CallEvent::Release::CurrentCallDuringTransfer:
            m_current = {};
            Q_EMIT callChanged(event);
            Q_EMIT callerLeftDuringTransfer();
            return;
        case CallEvent::Release::TransferCall:
            m_consultation = {};
            // While the caller is being handed over, resuming would pull it back.
            if (m_transfer != Transfer::Requested) {
                m_transfer = Transfer::None;
                if (m_phone)
                    m_phone->resumeCurrentCall();
            }
            Q_EMIT callChanged(event);
            Q_EMIT consultationEnded();
            return;
        // Without a release kind the event clears whichever slot holds its id; an ended call in
        // neither slot emits nothing.
        case CallEvent::Release::None:
            if (event.call == m_current.id)
                m_current = {};
            else if (event.call == m_consultation.id)
                m_consultation = {};
            else
                return; // a call that never had a slot (turned away as busy)
            Q_EMIT callChanged(event);
            return;
        }
    }

    switch (event.leg) {
    case CallEvent::Leg::Current:
        take(m_current, event);
        break;
    case CallEvent::Leg::Transfer:
        take(m_consultation, event);
        break;
    case CallEvent::Leg::None:
        return; // a consultation call before its slot, a call turned away as busy
    }
    Q_EMIT callChanged(event);
}

void CallSession::onTransferReport(const CallEvent &event)
{
    // Reports about another call, or arriving when no transfer was requested, are ignored.
    if (event.call != m_current.id || m_transfer != Transfer::Requested)
        return;
    switch (event.transfer) {
    case CallEvent::Transfer::Trying:
        // A blind transfer is done for us once the far end takes it on; an attended one when it joined.
        if (!m_blind)
            return;
        [[fallthrough]];
    case CallEvent::Transfer::Done:
        // A null name means this transfer was already confirmed or has failed, so Trying followed
        // by Done confirms a blind transfer only once.
        if (!m_targetName.isNull()) {
            const QString name = m_targetName;
            m_targetName = QString(); // one confirmation per transfer
            Q_EMIT transferSucceeded(name);
        }
        return;
    case CallEvent::Transfer::Failed:
        m_targetName = QString();
        if (m_blind) {
            // The caller stays held and the picker stays, to try again or go back.
            m_blind = false;
            m_transfer = Transfer::Choosing;
        } else {
            // Back to the caller; the consultation call stays for the user to end.
            m_transfer = Transfer::Failed;
            if (m_phone)
                m_phone->resumeCurrentCall();
        }
        Q_EMIT transferFailed();
        return;
    case CallEvent::Transfer::None:
        return;
    }
}

void CallSession::onBlindTransferResult(bool sent)
{
    // Only a blind transfer whose REFER could not be sent is undone; the caller stays held and the
    // picker returns (Choosing).
    if (sent || !m_blind)
        return;
    m_blind = false;
    m_targetName = QString();
    m_transfer = Transfer::Choosing;
    Q_EMIT transferFailed();
}

// --- commands -------------------------------------------------------------------------------------------

void CallSession::answer()
{
    if (m_phone && m_phone->isIncomingRinging())
        m_phone->requestAccept();
}

void CallSession::hangUp()
{
    // Reason Declined is sent whether the call is ringing or running.
    if (m_phone && !m_phone->isIdle())
        m_phone->requestHangup(LinphoneReasonDeclined);
}

void CallSession::endCall(quint64 callId)
{
    // Id 0 means no call, so cancelling with no consultation call does nothing.
    if (m_phone && callId != 0)
        m_phone->hangUpCall(callId, LinphoneReasonDeclined);
}

void CallSession::toggleMute()
{
    if (m_phone)
        m_phone->toggleMic();
}

void CallSession::toggleHold()
{
    if (m_phone)
        m_phone->requestHoldToggle();
}

void CallSession::sendKeyTone(QChar key)
{
    if (m_phone)
        m_phone->sendDtmf(key);
}

void CallSession::beginTransfer()
{
    // The state changes even without a phone; hold is requested only when the caller runs (hold
    // state 0), so an already held caller is not toggled back.
    m_transfer = Transfer::Choosing;
    if (m_phone && m_phone->currentCallHoldState() == 0)
        m_phone->requestHoldToggle();
}

void CallSession::abandonTransfer()
{
    // Only from the picker: once a consultation or REFER is under way, leaving goes through those
    // paths instead.
    if (m_transfer != Transfer::Choosing)
        return;
    m_transfer = Transfer::None;
    if (m_phone)
        m_phone->resumeCurrentCall();
}

QFuture<void> CallSession::consult(const DestinationAddress &target)
{
    // Without a phone an already finished future comes back, so callers chaining on it go on at
    // once.
    if (!m_phone)
        return QtFuture::makeReadyFuture();
    return m_phone->inviteAddressWithParams(target);
}

void CallSession::blindTransfer(const DestinationAddress &target, const QString &targetName)
{
    if (!m_phone)
        return;
    m_transfer = Transfer::Requested;
    m_blind = true;
    // A null name becomes empty, so onTransferReport still sees a confirmation waiting.
    m_targetName = targetName.isNull() ? QStringLiteral("") : targetName;
    m_phone->requestBlindTransfer(target);
}

void CallSession::completeTransfer(const QString &targetName)
{
    // An attended transfer needs a consultation call to join the caller with.
    if (!m_phone || !m_consultation.exists())
        return;
    m_transfer = Transfer::Requested;
    m_blind = false;
    m_targetName = targetName.isNull() ? QStringLiteral("") : targetName;
    m_phone->requestAttendedTransfer();
}

void CallSession::cancelConsultation()
{
    // The caller is resumed later, when the TransferCall release reaches apply().
    endCall(m_consultation.id);
}

QFuture<DestinationAddress> CallSession::createAddress(const QString &text)
{
    if (!m_phone)
        return QtFuture::makeReadyFuture(DestinationAddress());
    return m_phone->createAddress(text);
}

QFuture<void> CallSession::dial(const QString &text, const DestinationAddress &details)
{
    if (!m_phone)
        return QtFuture::makeReadyFuture();
    return m_phone->dial(text, details);
}

void CallSession::refreshRegisters()
{
    if (m_phone)
        m_phone->refreshRegisters();
}

void CallSession::reRegister()
{
    if (m_phone)
        m_phone->requestReRegister();
}
