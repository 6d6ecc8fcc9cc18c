#include "sip/keytoneplayer.h"

#include <QThread>

KeyTonePlayer::KeyTonePlayer(WindowSoundPlayer::PlayFunction play, QObject *parent)
    : QObject(parent), m_play(std::move(play))
{
}

KeyTonePlayer::~KeyTonePlayer()
{
    if (m_thread) {
        m_player->stop();
        m_thread->wait();
        delete m_player;
        delete m_thread;
    }
}

QString KeyTonePlayer::toneFile(QChar key)
{
    QString name;
    if (key.isDigit() && key.unicode() < 128)
        name = key;
    else if (key == QLatin1Char('*'))
        name = QStringLiteral("star");
    else if (key == QLatin1Char('#'))
        name = QStringLiteral("pound");
    else
        return {};
    return QStringLiteral("./share/sounds/win-dtmf-%1.wav").arg(name);
}

void KeyTonePlayer::play(const QString &path)
{
    if (m_player && m_player->enqueue(path))
        return;
    if (m_thread) {
        // The worker has just run dry; its finished notice is still on the way. Retire it now.
        m_thread->wait();
        onFinished();
    }
    startWorker(path);
}

void KeyTonePlayer::startWorker(const QString &firstPath)
{
    m_player = new WindowSoundPlayer(m_play);
    m_player->enqueue(firstPath);
    m_thread = new QThread;
    m_player->moveToThread(m_thread);
    connect(m_thread, &QThread::started, m_player, &WindowSoundPlayer::slot_process);
    // Direct: the worker ends its own event loop, so waiting for it never needs the GUI thread's loop.
    connect(m_player, &WindowSoundPlayer::windowsoundplayer_finished, m_thread, &QThread::quit,
            Qt::DirectConnection);
    // The notice is queued; by the time it arrives play() may have retired this worker already.
    const quint64 generation = ++m_generation;
    connect(m_thread, &QThread::finished, this, [this, generation] {
        if (generation == m_generation)
            onFinished();
    });
    m_thread->start();
}

void KeyTonePlayer::onFinished()
{
    if (!m_thread)
        return;
    m_thread->wait();
    delete m_player;
    delete m_thread;
    m_player = nullptr;
    m_thread = nullptr;
}
