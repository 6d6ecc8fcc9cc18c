#pragma once

#include <QAudioDevice>
#include <QAudioFormat>
#include <QByteArray>
#include <QString>
#include <optional>

// Plays a PCM .wav file to its end and only then returns: the key-tone output. Meant to run on a
// short-lived worker thread (it spins a local event loop there), never on the GUI or engine thread.
// With no audio output device nothing plays and that is not an error.
class WavOutput {
public:
    struct Wav {
        QAudioFormat format;
        QByteArray pcm;
    };

    // Reads a RIFF/WAVE file with 16-bit or 8-bit integer PCM. On failure returns nothing and says why.
    static std::optional<Wav> readWav(const QString &path, QString *error = nullptr);

    // Blocks until the sound has played. device: the output to use; null means the system default.
    // Returns whether anything was played.
    static bool playSync(const QString &path, const QAudioDevice &device = QAudioDevice());
};
