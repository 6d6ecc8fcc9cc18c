#pragma once

#include <QtGlobal>

// When to register again after a failed registration: 1 s after the first failure, then twice as long
// after each further one, never longer than 30 s, until a registration succeeds or the network
// changes (both start the schedule afresh). A failure reported while an attempt is already scheduled
// does not move it (the SIP stack reports an attempt's failure more than once when it retries on its
// own at once).
//
// Plain bookkeeping on milliseconds of a monotonic clock; no SIP calls. Engine thread only.
class RegistrationRetry {
public:
    static constexpr int kFirstDelayMs = 1000;
    static constexpr int kLongestDelayMs = 30000;

    // A registration failed at nowMs; returns the delay of the attempt scheduled (or already pending).
    int failed(qint64 nowMs);
    // Registered: nothing is pending and the next failure waits kFirstDelayMs again.
    void reset();
    // An attempt is scheduled and its time has come.
    bool due(qint64 nowMs) const { return m_dueAt >= 0 && nowMs >= m_dueAt; }
    // The scheduled attempt is being made: nothing pending until the next failure.
    void taken() { m_dueAt = -1; }
    bool pending() const { return m_dueAt >= 0; }
    // Milliseconds until the scheduled attempt (0 when due), -1 when none is scheduled.
    qint64 msUntilDue(qint64 nowMs) const;
    // Attempts scheduled since the last reset.
    int failures() const { return m_failures; }

private:
    int m_failures = 0;
    int m_lastDelayMs = 0;
    qint64 m_dueAt = -1;
};
