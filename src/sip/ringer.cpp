/*
 * Delays the core's ringtone: ringAfterTurn() holds a reference to the call, ringIfDue() starts
 * the core's player at most once per call on a later loop turn, and onCallState() or the
 * destructor stop it through stop(), which drops the reference.
 */
#include "sip/ringer.h"

#include <mediastreamer2/msfactory.h>
#include <mediastreamer2/mssndcard.h>

namespace {
bool isRinging(LinphoneCallState state)
{
    return state == LinphoneCallStateIncomingReceived || state == LinphoneCallStateIncomingEarlyMedia;
}

// The core repeats its ringtone with this pause between plays.
constexpr int kPauseBetweenRingsMs = 2000;
} // namespace

Ringer::Ringer(LinphoneCore *core) : m_core(core)
{
    linphone_core_set_native_ringing_enabled(m_core, TRUE);
}

Ringer::~Ringer()
{
    stop();
}

void Ringer::ringAfterTurn(LinphoneCall *call)
{
    stop();
    // Replaces any earlier call: stop() first releases its reference and clears the started flag.
    m_call = linphone_call_ref(call);
}

void Ringer::ringIfDue()
{
    if (!m_call || m_started)
        return;
    // A call that stopped ringing before the turn ended never starts the tone.
    if (!isRinging(linphone_call_get_state(m_call))) {
        stop();
        return;
    }
    // Set even when there is nothing to ring on, so that the next turns do not try again.
    m_started = true;
    const char *ringFile = linphone_core_get_ring(m_core);
    const char *deviceId = linphone_core_get_ringer_device(m_core);
    MSFactory *factory = linphone_core_get_ms_factory(m_core);
    // No ringer device configured means no card, so nothing plays.
    MSSndCard *card = deviceId ? ms_snd_card_manager_get_card(ms_factory_get_snd_card_manager(factory), deviceId)
                               : nullptr;
    if (!ringFile || !card)
        return;
    ms_snd_card_set_stream_type(card, MS_SND_CARD_STREAM_RING);
    linphone_ringtoneplayer_start(factory, linphone_core_get_ringtoneplayer(m_core), card, ringFile,
                                  kPauseBetweenRingsMs);
}

void Ringer::onCallState(LinphoneCall *call, LinphoneCallState state)
{
    // Other calls' changes are ignored; only the held call leaving the ringing states stops the
    // tone.
    if (call == m_call && !isRinging(state))
        stop();
}

void Ringer::stop()
{
    if (m_started) {
        LinphoneRingtonePlayer *player = linphone_core_get_ringtoneplayer(m_core);
        if (linphone_ringtoneplayer_is_started(player))
            linphone_ringtoneplayer_stop(player);
        m_started = false;
    }
    if (m_call) {
        linphone_call_unref(m_call);
        m_call = nullptr;
    }
}
