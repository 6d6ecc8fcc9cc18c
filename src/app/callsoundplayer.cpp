#include "app/callsoundplayer.h"

#include "app/logger.h"
#include "storage/settingkeys.h"
#include "storage/settingsstore.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QDebug>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>

CallSoundPlayer::CallSoundPlayer(SettingsStore *settings, QObject *parent) : CallSoundSink(parent), m_settings(settings)
{
    create();
}

CallSoundPlayer::~CallSoundPlayer()
{
    destroy();
}

void CallSoundPlayer::create()
{
    QAudioDevice device = QMediaDevices::defaultAudioOutput();
    qDebug() << "default deviceInfo:" << device.description();
    // The stored name is the SIP core's device name, which contains the system's description.
    const QString playback = m_settings ? m_settings->getDevices().value(SettingKeys::playback) : QString();
    for (const QAudioDevice &candidate : QMediaDevices::audioOutputs()) {
        if (!candidate.description().isEmpty() && playback.contains(candidate.description())) {
            device = candidate;
            break;
        }
    }
    QAudioFormat format;
    format.setSampleFormat(QAudioFormat::Int16);
    format.setChannelCount(1);
    format.setSampleRate(44100);
    if (!device.isNull() && !device.isFormatSupported(format))
        writeLog(QStringLiteral("Raw audio format not supported by backend, cannot play audio."), 2);
    qDebug() << "pCurDevice:" << device.description();
    m_deviceDescription = device.description();

    m_player = new QMediaPlayer(this);
    m_output = new QAudioOutput(device, m_player);
    m_output->setVolume(0.5f);
    m_player->setAudioOutput(m_output);
}

void CallSoundPlayer::destroy()
{
    if (!m_player)
        return;
    m_player->stop();
    delete m_player; // owns its audio output
    m_player = nullptr;
    m_output = nullptr;
}

void CallSoundPlayer::rebuild()
{
    destroy();
    create();
}

void CallSoundPlayer::playSound(const QString &file, int loops)
{
    if (!m_player)
        return;
    if (m_player->playbackState() == QMediaPlayer::PlayingState)
        m_player->stop();
    m_player->setSource(QUrl::fromLocalFile(file));
    m_player->setLoops(loops == LoopForever ? QMediaPlayer::Infinite : loops);
    m_player->play();
}

void CallSoundPlayer::stopLoopingSound()
{
    // A one-shot end tone is left to finish.
    if (m_player && m_player->playbackState() == QMediaPlayer::PlayingState &&
        m_player->loops() == QMediaPlayer::Infinite)
        m_player->stop();
}
