#pragma once

#include <linphone/core.h>

// The core's own call tones, handled after each turn of the engine loop. Engine thread only.
//
// The ringtone. Left to itself the core starts its ringtone while it handles the INVITE, before it
// answers 180 Ringing: opening the ringer device waits for the sound server, which put about 1 ms on
// every 180 with a local PulseAudio, and a sound server that hung held the 180 back for 30 s. So the
// core is told that the platform rings (its "native ringing"), and the ringtone starts here once the
// turn in which the 180 went out is over. The core's own player, file and ringer device are used, so
// the ring sounds as before; only its start moves behind the 180.
//
// The end tone. When a call ends the core starts its error or end tone on a player of its own (a
// media ticker thread). The program plays its own call sounds, and the core kept that player until the
// next call, whose set-up then waited for the ticker thread to stop (up to one 10 ms tick) before it
// answered 180 Ringing. Once no call is left, the player is released here instead.
class CallTones {
public:
    explicit CallTones(LinphoneCore *core);
    ~CallTones();
    CallTones(const CallTones &) = delete;
    CallTones &operator=(const CallTones &) = delete;

    // Every call state change. taken: the phone took this incoming call (it is shown ringing), so its
    // ringtone starts after the turn; the ringtone stops once its call is answered, declined or gone.
    void onCallState(LinphoneCall *call, LinphoneCallState state, bool taken);
    // The engine loop, at the end of each turn.
    void afterTurn();

private:
    void stopRinging();

    LinphoneCore *m_core;
    LinphoneCall *m_ringingCall = nullptr; // one reference while its ringtone is due or playing
    bool m_ringing = false;
    bool m_callEnded = false; // since the last release of the end-tone player
};
