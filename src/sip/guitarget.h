#pragma once

#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>

// A GUI-thread object that the engine thread talks to. Each post() becomes a queued call on the
// target's own thread; calls posted from one thread arrive in the order they were posted. Without a
// target (none set yet, or deleted) a post is dropped, as the engine does without a popup window.
// set() and post() may be called from any thread.
template <class T>
class GuiTarget {
public:
    void set(T *target)
    {
        QMutexLocker lock(&m_mutex);
        m_target = target;
    }

    template <class F>
    void post(F call) const
    {
        QPointer<T> target;
        {
            QMutexLocker lock(&m_mutex);
            target = m_target;
        }
        if (!target)
            return;
        // The QPointer travels with the call: a target deleted before the call runs is skipped.
        QMetaObject::invokeMethod(
            target.data(),
            [target, call]() {
                if (target)
                    call(target.data());
            },
            Qt::QueuedConnection);
    }

private:
    mutable QMutex m_mutex;
    QPointer<T> m_target;
};
