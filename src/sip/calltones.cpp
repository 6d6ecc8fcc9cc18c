/*
 * Moves the core's ringtone start to after the turn in which the call was taken, and releases the
 * core's end-tone player once no call remains. onCallState keeps a reference to the taken call and
 * notes ended calls. afterTurn, run after each engine turn, first releases the end-tone player
 * when a call ended and none is left. It then starts the core's ringtone player once, if the kept
 * call is still ringing. stopRinging stops the player and drops the reference; both paths and the
 * destructor use it.
 */
#include "sip/calltones.h"

#include <mediastreamer2/msfactory.h>
#include <mediastreamer2/mssndcard.h>

namespace {
bool isRinging(LinphoneCallState state)
{
    return state == LinphoneCallStateIncomingReceived || state == LinphoneCallStateIncomingEarlyMedia;
}

bool isEnded(LinphoneCallState state)
{
    return state == LinphoneCallStateEnd || state == LinphoneCallStateError || state == LinphoneCallStateReleased;
}

// The core repeats its ringtone with this pause between plays.
constexpr int kPauseBetweenRingsMs = 2000;
} // namespace

CallTones::CallTones(LinphoneCore *core) : m_core(core)
{
    // With native ringing on, the core leaves the ringtone to this class, which starts it in
    // afterTurn.
    linphone_core_set_native_ringing_enabled(m_core, TRUE);
}

CallTones::~CallTones()
{
    stopRinging();
}

void CallTones::onCallState(LinphoneCall *call, LinphoneCallState state, bool taken)
{
    // A newly taken call replaces any earlier one: the old ringtone stops and its reference is
    // dropped before the new call is kept.
    if (taken) {
        stopRinging();
        m_ringingCall = linphone_call_ref(call);
        return;
    }
    // Only the kept call's own change stops the ringtone, once it leaves the incoming states
    // (answered, declined or ended).
    if (call == m_ringingCall && !isRinging(state))
        stopRinging();
    if (isEnded(state))
        m_callEnded = true;
}

void CallTones::afterTurn()
{
    // The player is released only when no call is left; with a call still up the flag stays set
    // and is checked again next turn.
    if (m_callEnded && linphone_core_get_calls_nb(m_core) == 0) {
        m_callEnded = false;
        linphone_core_stop_ringing(m_core);
    }
    // Nothing starts without a kept call, and a ringtone already started is not started twice.
    if (!m_ringingCall || m_ringing)
        return;
    // The call may have been answered or ended in the same turn, before its ringtone started.
    if (!isRinging(linphone_call_get_state(m_ringingCall))) {
        stopRinging();
        return;
    }
    // Set even when there is nothing to ring on, so that the next turns do not try again.
    m_ringing = true;
    const char *ringFile = linphone_core_get_ring(m_core);
    const char *deviceId = linphone_core_get_ringer_device(m_core);
    MSFactory *factory = linphone_core_get_ms_factory(m_core);
    // Without a ringer device id or a matching card nothing plays, yet m_ringing stays true until
    // stopRinging.
    MSSndCard *card = deviceId ? ms_snd_card_manager_get_card(ms_factory_get_snd_card_manager(factory), deviceId)
                               : nullptr;
    if (!ringFile || !card)
        return;
    ms_snd_card_set_stream_type(card, MS_SND_CARD_STREAM_RING);
    linphone_ringtoneplayer_start(factory, linphone_core_get_ringtoneplayer(m_core), card, ringFile,
                                  kPauseBetweenRingsMs);
}

void CallTones::stopRinging()
{
    if (m_ringing) {
        LinphoneRingtonePlayer *player = linphone_core_get_ringtoneplayer(m_core);
        // m_ringing can be true with no player started (no file or card), so the player is asked
        // before it is stopped.
        if (linphone_ringtoneplayer_is_started(player))
            linphone_ringtoneplayer_stop(player);
        m_ringing = false;
    }
    if (m_ringingCall) {
        linphone_call_unref(m_ringingCall);
        m_ringingCall = nullptr;
    }
}
