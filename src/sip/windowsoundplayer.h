#pragma once

#include <QMutex>
#include <QObject>
#include <QStringList>
#include <atomic>
#include <functional>

// Plays key tones one after another on a worker thread. The GUI thread enqueues; slot_process runs on
// the worker (started when its thread starts) and plays each tone synchronously to its end. At most
// two tones wait behind the one playing: when two wait, a newer key replaces the second, so fast
// typing never builds a backlog. The queue is guarded by a mutex (GUI and worker thread).
class WindowSoundPlayer : public QObject {
    Q_OBJECT
public:
    // Plays one file to its end; runs on the worker thread.
    using PlayFunction = std::function<void(const QString &path)>;

    explicit WindowSoundPlayer(PlayFunction play = {}, QObject *parent = nullptr);

    // GUI thread. Returns false once the player has run dry and announced windowsoundplayer_finished():
    // the tone was not taken and the caller starts a new player for it.
    bool enqueue(const QString &path);
    // Any thread: ends the loop after the tone playing now.
    void stop();

Q_SIGNALS:
    void windowsoundplayer_finished();

public Q_SLOTS:
    void slot_process();

private:
    PlayFunction m_play;
    QMutex m_mutex;
    QStringList m_queue;
    bool m_finished = false;
    std::atomic_bool m_stop{false};
};
