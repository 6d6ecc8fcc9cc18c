#include "platform/callsoundoutput.h"

#include "base/logger.h"
#include "platform/wavoutput.h"

#include <QAudioSink>
#include <QIODevice>

#include <cstring>

// The PCM of one sound, served `plays` times in a row (without end when negative) without a gap
// between the plays, then nothing: the sink then goes idle.
class LoopedPcm : public QIODevice {
public:
    LoopedPcm(QByteArray pcm, int plays, QObject *parent) : QIODevice(parent), m_pcm(std::move(pcm)), m_plays(plays)
    {
        open(QIODevice::ReadOnly);
    }

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        qint64 done = 0;
        while (done < maxSize && !m_pcm.isEmpty() && (m_plays < 0 || m_played < m_plays)) {
            const qint64 chunk = qMin(maxSize - done, qint64(m_pcm.size()) - m_position);
            std::memcpy(data + done, m_pcm.constData() + m_position, size_t(chunk));
            done += chunk;
            m_position += chunk;
            if (m_position == m_pcm.size()) {
                m_position = 0;
                ++m_played;
            }
        }
        return done;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    const QByteArray m_pcm;
    const int m_plays;
    int m_played = 0;
    qint64 m_position = 0;
};

CallSoundOutput::CallSoundOutput(const QAudioDevice &device, QObject *parent) : QObject(parent), m_device(device)
{
}

CallSoundOutput::~CallSoundOutput()
{
    stop();
}

void CallSoundOutput::play(const QString &file, int loops)
{
    stop();
    if (m_device.isNull() || loops == 0)
        return;
    QString error;
    const std::optional<WavOutput::Wav> wav = WavOutput::readWav(file, &error);
    if (!wav) {
        writeLog(QStringLiteral("Call sound %1 not played: %2").arg(file, error), 2);
        return;
    }
    if (wav->pcm.isEmpty())
        return;
    m_looping = loops < 0;
    m_source = new LoopedPcm(wav->pcm, loops, this);
    m_sink = new QAudioSink(m_device, wav->format, this);
    m_sink->setVolume(0.5);
    connect(m_sink, &QAudioSink::stateChanged, this, &CallSoundOutput::onStateChanged);
    m_sink->start(m_source);
}

void CallSoundOutput::stopLooping()
{
    if (m_sink && m_looping)
        stop();
}

void CallSoundOutput::onStateChanged(QAudio::State state)
{
    // Idle: the sound has been played out (or the device stopped taking it).
    if (state == QAudio::IdleState || (state == QAudio::StoppedState && m_sink && m_sink->error() != QAudio::NoError))
        stop();
}

void CallSoundOutput::stop()
{
    if (!m_sink)
        return;
    // Deleted later: this may run inside the sink's own signal.
    m_sink->disconnect(this);
    m_sink->stop();
    m_sink->deleteLater();
    m_source->deleteLater();
    m_sink = nullptr;
    m_source = nullptr;
    m_looping = false;
}
