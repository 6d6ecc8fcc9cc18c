#pragma once

#include "sip/callsoundsink.h"
#include "sip/callupdateevent.h"
#include "sip/guitarget.h"

#include <QRegularExpression>

#include <linphone/core.h>

class CallSlots;
class EngineSnapshot;

// True for a remote number worth redialling: not "999" and not containing "internal".
bool worthRedialling(const QString &number);

// The engine's reaction to every call-state change the core reports: keeps the two call slots,
// turns a second incoming call away as busy, reads the PBX's caller headers into the call's CallInfo,
// drives the popup window's call sounds and builds the call-update event. SipPhone emits the signals
// from the outcome.
//
// Thread: engine only (the core's callbacks run inside its iteration there).
class CallStateHandler {
public:
    struct Outcome {
        CallUpdate event;
        bool incomingTaken = false; // an incoming call took the current slot
        bool outgoingTaken = false; // an outgoing call took the current slot
    };

    CallStateHandler(CallSlots &callSlots, EngineSnapshot &snapshot, const GuiTarget<CallSoundSink> &sounds);

    Outcome handle(LinphoneCall *call, LinphoneCallState state, const char *message);

private:
    struct Status {
        QString phonestatus;
        QString specialMessage;
    };

    void onIncomingReceived(LinphoneCall *call, Outcome &outcome);
    void onOutgoingInit(Status &status, Outcome &outcome, LinphoneCall *call);
    void onEnded(LinphoneCall *call, Status &status);
    // The text for the call's slot: forCurrent, forTransfer, or empty (logging when in neither and
    // `logMismatch` is set).
    QString slotText(LinphoneCall *call, const QString &forCurrent, const QString &forTransfer,
                     bool logMismatch = false) const;
    void playSound(const QString &file, int loops) const;
    void stopLoopingSound() const;

    CallSlots &m_slots;
    EngineSnapshot &m_snapshot;
    const GuiTarget<CallSoundSink> &m_sounds;
    const QRegularExpression m_alertInfo;
};
