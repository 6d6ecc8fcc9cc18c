/*
 * Produces WAV bytes in memory. sineTone() gives raw little-endian 16-bit mono samples, and
 * wavFile() wraps any PCM in a RIFF header whose fmt fields come straight from the arguments.
 */
#include "wavfixture.h"

#include <QFile>
#include <QtEndian>
#include <cmath>

namespace WavFixture {

QByteArray sineTone(int sampleRate, int frequency, int milliseconds, double amplitude)
{
    // 8000 Hz for 250 ms gives 2000 samples of two bytes each, 4000 bytes in all.
    const int samples = sampleRate * milliseconds / 1000;
    QByteArray pcm(samples * 2, Qt::Uninitialized);
    for (int i = 0; i < samples; ++i) {
        const double v = amplitude * std::sin(2.0 * M_PI * frequency * i / sampleRate);
        // Amplitude is a fraction of full scale: 1.0 maps the peak to 32767.
        qToLittleEndian<qint16>(qint16(v * 32767), pcm.data() + 2 * i);
    }
    return pcm;
}

QByteArray wavFile(const QByteArray &pcm, int sampleRate, int channels, int bits, int encoding)
{
    auto u32 = [](quint32 v) {
        QByteArray b(4, 0);
        qToLittleEndian(v, b.data());
        return b;
    };
    auto u16 = [](quint16 v) {
        QByteArray b(2, 0);
        qToLittleEndian(v, b.data());
        return b;
    };
    // Mono 16-bit gives a block align of 2 bytes, so at 8000 Hz the byte rate is 16000.
    const int blockAlign = channels * bits / 8;
    QByteArray fmt = u16(quint16(encoding)) + u16(quint16(channels)) + u32(quint32(sampleRate)) +
                     u32(quint32(sampleRate * blockAlign)) + u16(quint16(blockAlign)) + u16(quint16(bits));
    QByteArray body = "WAVE" + QByteArray("fmt ") + u32(quint32(fmt.size())) + fmt + QByteArray("data") +
                      u32(quint32(pcm.size())) + pcm;
    // The RIFF size counts everything after its own 8 bytes: 4 for WAVE, 24 for the fmt chunk with
    // its 16 bytes of fields, 8 for the data header, then the PCM.
    return "RIFF" + u32(quint32(body.size())) + body;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // True only when the file opened and every byte was written.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace WavFixture
