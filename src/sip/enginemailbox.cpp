/*
 * Hands posted requests and tasks from other threads to the engine thread and wakes its wait.
 * Every post runs under one mutex and ends in signalLocked, which sets m_woken, wakes the wait
 * condition and, on Linux, writes an eventfd. waitForWork clears m_woken; on Linux it polls the
 * eventfd together with the core's sockets. The engine takes requests and tasks after a wake;
 * close empties the task queue, and after it postTask runs each task with false.
 */
#include "sip/enginemailbox.h"

#include <QMutexLocker>

#ifdef Q_OS_LINUX
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#endif

EngineMailbox::EngineMailbox()
{
#ifdef Q_OS_LINUX
    // Non-blocking, so draining it after a poll that no post ended returns at once instead of
    // blocking.
    m_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
#endif
}

EngineMailbox::~EngineMailbox()
{
#ifdef Q_OS_LINUX
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
#endif
}

void EngineMailbox::signalLocked()
{
    m_woken = true;
    m_wakeUp.wakeAll();
#ifdef Q_OS_LINUX
    if (m_wakeFd >= 0) {
        const eventfd_t one = 1;
        // Each write adds one to the counter; one read sets it back to zero, however many posts
        // came.
        [[maybe_unused]] const ssize_t written = write(m_wakeFd, &one, sizeof one);
    }
#endif
}

void EngineMailbox::postRequests(const std::function<void(PostedRequests &)> &edit)
{
    QMutexLocker lock(&m_mutex);
    LinphoneAddress *before = m_requests.blindTarget;
    edit(m_requests);
    // Only a non-null target that was replaced is kept; a target left in place stays in
    // m_requests.
    if (before && before != m_requests.blindTarget)
        m_replacedTargets.push_back(before);
    signalLocked();
}

void EngineMailbox::postTask(Task task)
{
    {
        QMutexLocker lock(&m_mutex);
        if (!m_closed) {
            m_tasks.push_back(std::move(task));
            signalLocked();
            return;
        }
    }
    // Run outside the lock, so a task that posts again does not deadlock on the mutex.
    task(false);
}

void EngineMailbox::wake()
{
    QMutexLocker lock(&m_mutex);
    signalLocked();
}

PostedRequests EngineMailbox::takeRequests(std::vector<LinphoneAddress *> *replacedTargets)
{
    QMutexLocker lock(&m_mutex);
    PostedRequests taken = m_requests;
    m_requests = PostedRequests{};
    // Appends rather than replaces, so the caller's vector may already hold addresses.
    replacedTargets->insert(replacedTargets->end(), m_replacedTargets.begin(), m_replacedTargets.end());
    m_replacedTargets.clear();
    return taken;
}

std::deque<EngineMailbox::Task> EngineMailbox::takeTasks()
{
    QMutexLocker lock(&m_mutex);
    std::deque<Task> taken;
    taken.swap(m_tasks);
    return taken;
}

EngineMailbox::Wake EngineMailbox::waitForWork(int milliseconds, const std::vector<int> &sockets)
{
    QMutexLocker lock(&m_mutex);
    // Anything pending returns at once without waiting, and clears the woken mark.
    if (m_woken || m_requests.any() || !m_tasks.empty()) {
        m_woken = false;
        return Wake::Posted;
    }
#ifdef Q_OS_LINUX
    if (m_wakeFd >= 0) {
        // A post after the unlock writes the eventfd, which ends the poll at once: nothing is missed.
        lock.unlock();
        std::vector<pollfd> watched;
        watched.reserve(sockets.size() + 1);
        watched.push_back({m_wakeFd, POLLIN, 0});
        for (const int socket : sockets)
            watched.push_back({socket, POLLIN, 0});
        const int ready = poll(watched.data(), nfds_t(watched.size()), milliseconds);
        eventfd_t drained = 0;
        // Drained whatever ended the poll, so a leftover count cannot end the next poll early.
        [[maybe_unused]] const ssize_t read = ::read(m_wakeFd, &drained, sizeof drained);
        lock.relock();
        const bool posted = m_woken;
        m_woken = false;
        if (posted)
            return Wake::Posted;
        if (ready <= 0)
            return Wake::TimedOut;
        // POLLERR (a far end's ICMP error) is cleared by the core's next read; only a closed
        // descriptor means the socket is gone.
        for (size_t i = 1; i < watched.size(); ++i)
            if (watched[i].revents & POLLNVAL)
                return Wake::SocketGone;
        return Wake::SocketReadable;
    }
#endif
    // Without the eventfd the sockets are not watched: only a post or the timeout ends the wait.
    Q_UNUSED(sockets)
    const bool posted = m_wakeUp.wait(&m_mutex, milliseconds);
    m_woken = false;
    return posted ? Wake::Posted : Wake::TimedOut;
}

std::deque<EngineMailbox::Task> EngineMailbox::close()
{
    QMutexLocker lock(&m_mutex);
    m_closed = true;
    std::deque<Task> taken;
    taken.swap(m_tasks);
    return taken;
}
