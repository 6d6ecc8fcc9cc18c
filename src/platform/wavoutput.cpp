/*
 * Parses a RIFF/WAVE file into a QAudioFormat and raw PCM bytes, then plays them synchronously.
 * readWav walks the chunks from offset 12, takes the format from the fmt chunk and returns at the
 * first data chunk; playSync feeds that PCM through a QBuffer to a QAudioSink and spins a local
 * QEventLoop until the sink idles, stops or a timeout fires.
 */
#include "platform/wavoutput.h"

#include <QAudioSink>
#include <QBuffer>
#include <QEventLoop>
#include <QFile>
#include <QMediaDevices>
#include <QTimer>
#include <QtEndian>

namespace {
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

quint32 le32(const char *p) { return qFromLittleEndian<quint32>(p); }
quint16 le16(const char *p) { return qFromLittleEndian<quint16>(p); }
} // namespace

std::optional<WavOutput::Wav> WavOutput::readWav(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(error, QStringLiteral("cannot open ") + path);
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    // The first 12 bytes are the RIFF tag, the total size (not checked) and the WAVE form type.
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE") {
        fail(error, QStringLiteral("not a RIFF/WAVE file"));
        return std::nullopt;
    }
    Wav wav;
    bool haveFormat = false;
    qsizetype pos = 12;
    while (pos + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(pos, 4);
        const quint32 size = le32(bytes.constData() + pos + 4);
        const qsizetype body = pos + 8;
        // Compared unsigned against the bytes left after the chunk header, so an oversized length
        // is rejected before its body is touched.
        if (size > quint32(bytes.size() - body)) {
            fail(error, QStringLiteral("chunk %1 runs past the end of the file").arg(QString::fromLatin1(id)));
            return std::nullopt;
        }
        if (id == "fmt ") {
            if (size < 16) {
                fail(error, QStringLiteral("format chunk too short"));
                return std::nullopt;
            }
            const char *f = bytes.constData() + body;
            const quint16 encoding = le16(f);
            const quint16 channels = le16(f + 2);
            const quint32 rate = le32(f + 4);
            // Bits per sample sit at offset 14 of the fmt body, after byte rate and block align;
            // only PCM (encoding 1) passes.
            const quint16 bits = le16(f + 14);
            if (encoding != 1 || (bits != 16 && bits != 8) || channels == 0 || rate == 0) {
                fail(error, QStringLiteral("unsupported encoding %1 with %2 bits").arg(encoding).arg(bits));
                return std::nullopt;
            }
            wav.format.setSampleRate(int(rate));
            wav.format.setChannelCount(channels);
            wav.format.setSampleFormat(bits == 16 ? QAudioFormat::Int16 : QAudioFormat::UInt8);
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) {
                fail(error, QStringLiteral("data before format"));
                return std::nullopt;
            }
            wav.pcm = bytes.mid(body, size);
            return wav;
        }
        // Example: a chunk of size 27 at pos 36 has its body at 44, so the next chunk starts at 44
        // + 27 + 1 = 72.
        pos = body + size + (size & 1); // chunks are padded to even sizes
    }
    fail(error, QStringLiteral("no data chunk"));
    return std::nullopt;
}

bool WavOutput::playSync(const QString &path, const QAudioDevice &device)
{
    const QAudioDevice output = device.isNull() ? QMediaDevices::defaultAudioOutput() : device;
    if (output.isNull())
        return false;
    std::optional<Wav> wav = readWav(path);
    if (!wav || wav->pcm.isEmpty())
        return false;

    QBuffer buffer(&wav->pcm);
    buffer.open(QIODevice::ReadOnly);
    QAudioSink sink(output, wav->format);
    QEventLoop loop;
    QObject::connect(&sink, &QAudioSink::stateChanged, &loop, [&loop](QAudio::State state) {
        if (state == QAudio::IdleState || state == QAudio::StoppedState)
            loop.quit();
    });
    // A device that stops consuming must not hold the worker forever.
    const qint64 durationMs = wav->format.durationForBytes(qint32(wav->pcm.size())) / 1000;
    // durationForBytes gives microseconds: 1 s of 16-bit mono at 8000 Hz is 16000 bytes, 1000 ms,
    // so the limit is 1000 + 2000 = 3000 ms.
    QTimer::singleShot(int(durationMs) + 2000, &loop, &QEventLoop::quit);
    sink.start(&buffer);
    if (sink.error() != QAudio::NoError)
        return false;
    // The loop is entered only while the sink plays; otherwise it could only end by the timeout.
    if (sink.state() == QAudio::ActiveState)
        loop.exec();
    // Counts as played once the sink consumed any audio, even if the timeout cut it short.
    const bool played = sink.processedUSecs() > 0;
    sink.stop();
    return played;
}
