/*
 * Guards one Data value with a mutex: get copies it out, update edits it in place under the lock.
 */
#include "sip/enginesnapshot.h"

#include <QMutexLocker>

#include <linphone/core.h>

EngineSnapshot::Data EngineSnapshot::get() const
{
    QMutexLocker lock(&m_mutex);
    return m_data;
}

void EngineSnapshot::update(const std::function<void(Data &)> &edit)
{
    QMutexLocker lock(&m_mutex);
    edit(m_data);
}

bool EngineSnapshot::inUse(const Slot &slot)
{
    // Handle 0 marks an empty slot whatever its state.
    return slot.handle != 0 && slot.state != LinphoneCallStateIdle && slot.state != LinphoneCallStateEnd
        && slot.state != LinphoneCallStateReleased;
}
