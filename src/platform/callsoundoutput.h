#pragma once

#include <QAudio>
#include <QAudioDevice>
#include <QObject>
#include <QString>

class QAudioSink;
class LoopedPcm;

// The call sounds' audio output (hold music, end tones): one PCM .wav at a time, straight to the
// sound server through a QAudioSink, at volume 0.5. Lives on a thread of its own (CallSoundPlayer
// owns it), so that opening and feeding the sound server never holds the GUI thread; all of its
// methods run on that thread. The stream is closed as soon as a sound ends, so nothing stays open
// on the sound server between calls.
class CallSoundOutput : public QObject {
    Q_OBJECT
public:
    explicit CallSoundOutput(const QAudioDevice &device, QObject *parent = nullptr);
    ~CallSoundOutput() override;

    // Plays the file `loops` times, or without end for a negative count; replaces what plays. A file
    // that cannot be read plays nothing and is logged.
    void play(const QString &file, int loops);
    // Stops the sound if it plays without end; a sound with a count is left to finish.
    void stopLooping();

private:
    void stop();
    void onStateChanged(QAudio::State state);

    QAudioDevice m_device;
    QAudioSink *m_sink = nullptr;
    LoopedPcm *m_source = nullptr;
    bool m_looping = false;
};
