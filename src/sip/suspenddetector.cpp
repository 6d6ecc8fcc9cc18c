#include "sip/suspenddetector.h"

#ifdef Q_OS_LINUX
#include <time.h>
#endif

SuspendDetector::SuspendDetector(SuspendedClock clock) : m_clock(std::move(clock)), m_last(m_clock()) {}

qint64 SuspendDetector::check()
{
    const qint64 now = m_clock();
    const qint64 slept = now - m_last;
    m_last = now;
    return slept >= kThresholdMs ? slept : 0;
}

qint64 SuspendDetector::systemSuspendedMs()
{
#ifdef Q_OS_LINUX
    timespec boot{};
    timespec monotonic{};
    if (clock_gettime(CLOCK_BOOTTIME, &boot) != 0 || clock_gettime(CLOCK_MONOTONIC, &monotonic) != 0)
        return 0;
    const qint64 bootMs = qint64(boot.tv_sec) * 1000 + boot.tv_nsec / 1000000;
    const qint64 monotonicMs = qint64(monotonic.tv_sec) * 1000 + monotonic.tv_nsec / 1000000;
    return bootMs - monotonicMs;
#else
    return 0;
#endif
}
