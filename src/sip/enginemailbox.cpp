#include "sip/enginemailbox.h"

#include <QMutexLocker>

void EngineMailbox::postRequests(const std::function<void(PostedRequests &)> &edit)
{
    QMutexLocker lock(&m_mutex);
    LinphoneAddress *before = m_requests.blindTarget;
    edit(m_requests);
    if (before && before != m_requests.blindTarget)
        m_replacedTargets.push_back(before);
    m_woken = true;
    m_wakeUp.wakeAll();
}

void EngineMailbox::postTask(Task task)
{
    {
        QMutexLocker lock(&m_mutex);
        if (!m_closed) {
            m_tasks.push_back(std::move(task));
            m_woken = true;
            m_wakeUp.wakeAll();
            return;
        }
    }
    task(false);
}

void EngineMailbox::wake()
{
    QMutexLocker lock(&m_mutex);
    m_woken = true;
    m_wakeUp.wakeAll();
}

PostedRequests EngineMailbox::takeRequests(std::vector<LinphoneAddress *> *replacedTargets)
{
    QMutexLocker lock(&m_mutex);
    PostedRequests taken = m_requests;
    m_requests = PostedRequests{};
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

void EngineMailbox::waitForWork(int milliseconds)
{
    QMutexLocker lock(&m_mutex);
    if (!m_woken && !m_requests.any() && m_tasks.empty())
        m_wakeUp.wait(&m_mutex, milliseconds);
    m_woken = false;
}

std::deque<EngineMailbox::Task> EngineMailbox::close()
{
    QMutexLocker lock(&m_mutex);
    m_closed = true;
    std::deque<Task> taken;
    taken.swap(m_tasks);
    return taken;
}
