#include "app/callsoundplayer.h"

#include "base/logger.h"
#include "platform/callsoundoutput.h"
#include "storage/settingkeys.h"
#include "storage/settingsstore.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QDebug>
#include <QMediaDevices>
#include <QThread>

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

    m_thread = new QThread(this);
    m_thread->setObjectName(QStringLiteral("CallSounds"));
    m_output = new CallSoundOutput(device);
    m_output->moveToThread(m_thread);
    // Deleted on its own thread once that thread's loop has ended (its audio sink must be).
    connect(m_thread, &QThread::finished, m_output, &QObject::deleteLater);
    m_thread->start();
}

void CallSoundPlayer::destroy()
{
    if (!m_thread)
        return;
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    m_output = nullptr;
}

void CallSoundPlayer::rebuild()
{
    destroy();
    create();
}

void CallSoundPlayer::playSound(const QString &file, int loops)
{
    if (CallSoundOutput *output = m_output)
        QMetaObject::invokeMethod(output, [output, file, loops] { output->play(file, loops); }, Qt::QueuedConnection);
}

void CallSoundPlayer::stopLoopingSound()
{
    // A one-shot end tone is left to finish.
    if (CallSoundOutput *output = m_output)
        QMetaObject::invokeMethod(output, [output] { output->stopLooping(); }, Qt::QueuedConnection);
}
