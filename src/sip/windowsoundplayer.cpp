#include "sip/windowsoundplayer.h"

#include "platform/wavoutput.h"

#include <QDebug>
#include <QMutexLocker>
#include <QThread>

WindowSoundPlayer::WindowSoundPlayer(PlayFunction play, QObject *parent)
    : QObject(parent), m_play(play ? std::move(play) : [](const QString &path) { WavOutput::playSync(path); })
{
}

bool WindowSoundPlayer::enqueue(const QString &path)
{
    QMutexLocker lock(&m_mutex);
    if (m_finished)
        return false;
    if (m_queue.size() >= 2)
        m_queue.last() = path;
    else
        m_queue.append(path);
    return true;
}

void WindowSoundPlayer::stop()
{
    m_stop = true;
}

void WindowSoundPlayer::slot_process()
{
    while (!m_stop) {
        QString path;
        {
            QMutexLocker lock(&m_mutex);
            if (m_queue.isEmpty()) {
                // Decided under the lock, so a tone enqueued from now on is refused, never lost.
                m_finished = true;
                break;
            }
            path = m_queue.takeFirst();
        }
        qDebug() << "PlaySound:" << path;
        m_play(path);
        QThread::msleep(2);
    }
    {
        QMutexLocker lock(&m_mutex);
        m_finished = true;
    }
    Q_EMIT windowsoundplayer_finished();
}
