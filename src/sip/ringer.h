#pragma once

#include <linphone/core.h>

// The ringtone of an incoming call, on the core's ringer device. Engine thread only.
//
// Left to itself the core starts its ringtone while it handles the INVITE, before it answers 180
// Ringing: opening the ringer device waits for the sound server, which put about 1.5 ms (p95 2 ms)
// on every 180 with a local PulseAudio, and a sound server that hung held the 180 back for 30 s. So
// the core is told that the platform rings (its "native ringing"), and the engine loop starts the
// ringtone here once the turn in which the 180 went out is over. The core's own player and file are
// used, so the ring sounds as before; only its start moves behind the 180.
class Ringer {
public:
    explicit Ringer(LinphoneCore *core);
    ~Ringer();
    Ringer(const Ringer &) = delete;
    Ringer &operator=(const Ringer &) = delete;

    // A call the phone took (it is shown ringing): its ringtone starts at ringIfDue().
    void ringAfterTurn(LinphoneCall *call);
    // The engine loop, after each turn of the core.
    void ringIfDue();
    // Every call state change: the ringtone stops once its call is answered, declined or gone.
    void onCallState(LinphoneCall *call, LinphoneCallState state);

private:
    void stop();

    LinphoneCore *m_core;
    LinphoneCall *m_call = nullptr; // one reference while its ringtone is due or playing
    bool m_started = false;
};
