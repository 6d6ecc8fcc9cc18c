#pragma once

#include "sip/callparty.h"

#include <QMetaType>
#include <QString>

// One change of one call as the engine reports it (SipPhone::signal_callEvent): made on the engine
// thread inside the core's call-state and transfer-state callbacks and handed to the GUI thread by value,
// with everything a screen needs about the call, so that no screen asks the engine again.
struct CallEvent {
    enum class Kind {
        State,    // the call's own state changed
        Slotted,  // a placed consultation call took the transfer slot (after its OutgoingInit)
        Transfer, // the far end reported on the transfer of this call (the REFER's answer, a NOTIFY)
    };
    // The engine slot the call is in when the change is reported.
    enum class Leg { None, Current, Transfer };
    // What the change means on the screens.
    enum class Phase { Other, Incoming, Outgoing, Talking, Held, HeldByRemote, Ended };
    // The slot an ended call left, and in which circumstance.
    enum class Release {
        None,
        CurrentCall,               // the current call, no consultation call left (or the consultation, no caller left)
        CurrentCallDuringTransfer, // the held caller hung up while a consultation call is up
        TransferCall,              // the consultation call, the caller still held
    };
    // Kind::Transfer: where the transfer stands by the far end's report.
    enum class Transfer { None, Trying, Done, Failed };

    Kind kind = Kind::State;
    quint64 call = 0;    // the call's id (CallInfo::id); 0 names no call
    int state = 0;       // the call's LinphoneCallState (Kind::Transfer: the state the far end reports)
    QString message;     // the core's text for the change
    Leg leg = Leg::None;
    Phase phase = Phase::Other;
    Release release = Release::None;
    Transfer transfer = Transfer::None;
    bool incoming = false;
    // Phase::Ended: an incoming call that ended unanswered without the user turning it down: the
    // caller gave up, or the core declined it when it had rung too long. The core's call log says so
    // (LinphoneCallMissed); a call the user declined, answered or that was turned away as busy is not.
    bool missed = false;
    // Who is on the other end: read once per call on the engine thread (the PBX's caller header parsed
    // once) and repeated in every event of the call.
    CallParty party;

    bool ended() const { return phase == Phase::Ended; }
    // The handle as the engine's logs write it (lower-case hex).
    static QString handleText(const void *call);
    // Registers the type for queued connections; idempotent, any thread.
    static void registerMetaType();
};

Q_DECLARE_METATYPE(CallEvent)
