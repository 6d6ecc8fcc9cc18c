#pragma once

#include "sip/callsoundsink.h"
#include "sip/callevent.h"
#include "sip/guitarget.h"

#include <QRegularExpression>

#include <linphone/core.h>

class CallSlots;
class EngineSnapshot;

// True for a remote number worth redialling: not "999" and not containing "internal".
bool worthRedialling(const QString &number);

// The engine's reaction to every call-state change the core reports: keeps the two call slots,
// turns a second incoming call away as busy, reads the PBX's caller headers into the call's CallInfo,
// drives the popup window's call sounds and builds the call event. SipPhone emits the signals from the
// outcome.
//
// Thread: engine only (the core's callbacks run inside its iteration there).
class CallStateHandler {
public:
    struct Outcome {
        CallEvent event;
        bool incomingTaken = false; // an incoming call took the current slot
        bool outgoingTaken = false; // an outgoing call took the current slot
    };

    CallStateHandler(CallSlots &callSlots, EngineSnapshot &snapshot, const GuiTarget<CallSoundSink> &sounds);

    Outcome handle(LinphoneCall *call, LinphoneCallState state, const char *message);
    // The event of a call as it stands now (its slot, state and party), with the given kind: the
    // consultation call's arrival in the transfer slot, a transfer report.
    CallEvent describe(LinphoneCall *call, CallEvent::Kind kind) const;

private:
    // Returns false when the call was turned away (busy): it gets no slot and no party.
    bool onIncomingReceived(LinphoneCall *call, Outcome &outcome);
    void onOutgoingInit(Outcome &outcome, LinphoneCall *call);
    void onEnded(LinphoneCall *call, CallEvent &event);
    CallEvent::Leg legOf(LinphoneCall *call) const;
    void playSound(const QString &file, int loops) const;
    void stopLoopingSound() const;

    CallSlots &m_slots;
    EngineSnapshot &m_snapshot;
    const GuiTarget<CallSoundSink> &m_sounds;
    const QRegularExpression m_alertInfo;
};
