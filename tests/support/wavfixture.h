#pragma once

#include <QByteArray>
#include <QString>

// Builds small .wav files for tests: a sine tone as 16-bit mono PCM, or raw bytes around chunks.
namespace WavFixture {
QByteArray sineTone(int sampleRate, int frequency, int milliseconds, double amplitude = 0.5);
QByteArray wavFile(const QByteArray &pcm, int sampleRate, int channels = 1, int bits = 16, int encoding = 1);
bool writeFile(const QString &path, const QByteArray &bytes);
} // namespace WavFixture
