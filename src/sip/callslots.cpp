#include "sip/callslots.h"

#include "sip/callinfo.h"

#include <linphone/core.h>

namespace {
EngineSnapshot::Slot viewOf(LinphoneCall *call)
{
    EngineSnapshot::Slot slot;
    if (call) {
        slot.handle = CallInfo::idOf(call);
        slot.state = linphone_call_get_state(call);
        slot.incoming = linphone_call_get_dir(call) == LinphoneCallIncoming;
    }
    return slot;
}
} // namespace

CallSlots::~CallSlots()
{
    releaseCurrent();
    releaseTransfer();
}

void CallSlots::takeCurrent(LinphoneCall *call)
{
    Q_ASSERT(!m_current);
    m_current = linphone_call_ref(call);
}

void CallSlots::takeTransfer(LinphoneCall *call)
{
    Q_ASSERT(!m_transfer);
    m_transfer = linphone_call_ref(call);
}

void CallSlots::releaseCurrent()
{
    if (!m_current)
        return;
    CallInfo::release(m_current);
    linphone_call_unref(m_current);
    m_current = nullptr;
}

void CallSlots::releaseTransfer()
{
    if (!m_transfer)
        return;
    m_transferExecuted = false;
    CallInfo::release(m_transfer);
    linphone_call_unref(m_transfer);
    m_transfer = nullptr;
}

bool CallSlots::inUse(LinphoneCall *call)
{
    if (!call)
        return false;
    const LinphoneCallState state = linphone_call_get_state(call);
    return state != LinphoneCallStateIdle && state != LinphoneCallStateEnd && state != LinphoneCallStateReleased;
}

void CallSlots::publish(EngineSnapshot &snapshot) const
{
    const EngineSnapshot::Slot current = viewOf(m_current);
    const EngineSnapshot::Slot transfer = viewOf(m_transfer);
    snapshot.update([&](EngineSnapshot::Data &data) {
        data.current = current;
        data.transfer = transfer;
    });
}
