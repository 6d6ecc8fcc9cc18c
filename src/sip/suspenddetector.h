#pragma once

#include <QtGlobal>

#include <functional>

// Tells that the machine was suspended since the last look, from the clocks alone: the boot-time clock
// runs on through a suspension while the monotonic clock stands still, so their difference grows by the
// time the machine slept. A safety net beside the login manager's sleep signal (a system without it, a
// signal missed while the program started). The engine looks once a loop turn; the look costs two clock
// reads.
//
// Engine thread (any one thread per object).
class SuspendDetector {
public:
    // A growth of the difference below this is clock noise, not a sleep.
    static constexpr qint64 kThresholdMs = 3000;
    // Milliseconds the machine has spent suspended since it booted (Linux: CLOCK_BOOTTIME minus
    // CLOCK_MONOTONIC; elsewhere always 0, so nothing is ever detected).
    using SuspendedClock = std::function<qint64()>;

    explicit SuspendDetector(SuspendedClock clock = systemSuspendedMs);

    // The milliseconds slept since the previous call (or construction) when at least kThresholdMs,
    // else 0.
    qint64 check();

    static qint64 systemSuspendedMs();

private:
    SuspendedClock m_clock;
    qint64 m_last;
};
