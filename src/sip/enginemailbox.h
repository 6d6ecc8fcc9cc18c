#pragma once

#include <QMutex>
#include <QWaitCondition>

#include <deque>
#include <functional>
#include <vector>

struct _LinphoneAddress;
typedef struct _LinphoneAddress LinphoneAddress;

// The requests that the GUI thread posts for the engine loop. Each is one-shot: posting the same
// request twice before the loop serves it has the effect of one. The loop serves them in the order of
// the members.
struct PostedRequests {
    bool accept = false;
    bool holdToggle = false;
    int hangupReason = 0;                      // a LinphoneReason; 0 = no hang-up requested
    bool attendedTransfer = false;
    bool blindTransfer = false;
    LinphoneAddress *blindTarget = nullptr;    // one reference, owned by whoever holds the struct
    bool reRegister = false;
    bool reconnect = false;                    // the network changed or the machine woke: register anew

    bool any() const
    {
        return accept || holdToggle || hangupReason != 0 || attendedTransfer || blindTransfer || reRegister
            || reconnect;
    }
};

// Everything other threads hand to the engine thread: posted requests, queued tasks, and the wake-up
// of the loop's wait. Posting wakes the loop at once, so it does not sleep out its turn; so does a
// datagram on one of the sockets the wait watches (Linux: an eventfd and the sockets in one poll).
//
// Threads: post*() and close() from any thread; take*() and waitForWork() from the engine thread.
class EngineMailbox {
public:
    EngineMailbox();
    ~EngineMailbox();
    EngineMailbox(const EngineMailbox &) = delete;
    EngineMailbox &operator=(const EngineMailbox &) = delete;

    // How a wait ended.
    enum class Wake { Posted, SocketReadable, TimedOut, SocketGone };

    // A task receives true when the engine runs it and false when the engine has ended without
    // running it (the task must then complete its caller's wait without touching the SIP core).
    using Task = std::function<void(bool run)>;

    // Applies `edit` to the pending requests under the lock and wakes the loop. An address that a
    // newer blind-transfer target replaces is kept for the engine to release.
    void postRequests(const std::function<void(PostedRequests &)> &edit);
    // Queues a task and wakes the loop; after close() the task is called at once with false.
    void postTask(Task task);
    // Wakes the loop without posting anything (used by stop).
    void wake();

    // Engine thread: the pending requests (cleared here), with addresses replaced while pending.
    PostedRequests takeRequests(std::vector<LinphoneAddress *> *replacedTargets);
    // Engine thread: the queued tasks, in posting order.
    std::deque<Task> takeTasks();
    // Engine thread: waits up to `milliseconds` unless something is pending or wake() was called, or
    // until one of `sockets` is readable. SocketGone: a socket was closed or failed (find them again).
    Wake waitForWork(int milliseconds, const std::vector<int> &sockets = {});
    // Engine thread, at the end of the loop: refuses new tasks and returns the queued ones.
    std::deque<Task> close();

private:
    // Under the lock: marks the mailbox woken and wakes a waiting loop.
    void signalLocked();

    QMutex m_mutex;
    QWaitCondition m_wakeUp;
    PostedRequests m_requests;
    std::vector<LinphoneAddress *> m_replacedTargets;
    std::deque<Task> m_tasks;
    bool m_woken = false;
    bool m_closed = false;
    int m_wakeFd = -1; // eventfd written by signalLocked() (Linux)
};
