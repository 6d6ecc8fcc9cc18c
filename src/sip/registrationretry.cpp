/*
 * Doubling retry schedule for failed registrations; m_dueAt of -1 means none pending, set by
 * failed() and cleared by taken() or reset().
 */
#include "sip/registrationretry.h"

#include <algorithm>

int RegistrationRetry::failed(qint64 nowMs)
{
    if (m_dueAt >= 0)
        return m_lastDelayMs;
    // 1, 2, 4, 8, 16, 30, 30, ... seconds; the shift stops growing long before it could overflow.
    const qint64 doubled = qint64(kFirstDelayMs) << std::min(m_failures, 16);
    // Third failure: 1000<<2 = 4000 ms; sixth: 32000, capped to 30000.
    m_lastDelayMs = int(std::min<qint64>(doubled, kLongestDelayMs));
    ++m_failures;
    m_dueAt = nowMs + m_lastDelayMs;
    return m_lastDelayMs;
}

void RegistrationRetry::reset()
{
    m_failures = 0;
    m_lastDelayMs = 0;
    m_dueAt = -1;
}

qint64 RegistrationRetry::msUntilDue(qint64 nowMs) const
{
    if (m_dueAt < 0)
        return -1;
    return std::max<qint64>(0, m_dueAt - nowMs);
}
