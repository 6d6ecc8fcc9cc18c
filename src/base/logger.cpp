/*
 * Writes timestamped lines to one log file and shifts the older files up by one generation when
 * the day changes. The constructor rotates once. log() prefixes the time from the injected clock
 * and hands the line to write_log(), which appends under the same process-wide mutex that rotate()
 * takes. One atomic pointer holds the default logger that writeLog() uses.
 */
#include "base/logger.h"

#include <QAtomicPointer>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

namespace {
const QString kLogName = QStringLiteral("logger");
constexpr int kGenerations = 7;
QMutex g_writeMutex;
QAtomicPointer<Logger> g_default;
} // namespace

Logger::Logger(const QString &logDir, Clock clock, QObject *parent)
    : QObject(parent), m_dir(logDir), m_clock(clock ? std::move(clock) : [] {
          return QDateTime::currentDateTime();
      })
{
    rotate();
}

QString Logger::filePath() const
{
    return m_dir + QLatin1Char('/') + kLogName;
}

void Logger::rotate()
{
    QMutexLocker lock(&g_writeMutex);
    const QFileInfo current(filePath());
    if (!current.exists())
        return;
    const QString format = QStringLiteral("yyyyMMdd");
    // Rotation happens only when the file was last modified on a different day than the clock's
    // today, e.g. a file written yesterday is moved at today's first start.
    if (current.lastModified().toString(format) == m_clock().toString(format))
        return;
    const QString base = filePath();
    // The oldest generation is removed first so that logger6 can become logger7; shifting from 6
    // down to 1 keeps each rename's target free.
    QFile::remove(base + QString::number(kGenerations));
    for (int n = kGenerations - 1; n >= 1; --n) {
        const QString from = base + QString::number(n);
        if (QFile::exists(from))
            QFile::rename(from, base + QString::number(n + 1));
    }
    QFile::rename(base, base + QLatin1Char('1'));
}

void Logger::log(const QString &text, int level)
{
    Q_UNUSED(level)
    write_log(QLatin1Char('[') + m_clock().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) +
              QStringLiteral("] ") + text);
}

void Logger::write_log(const QString &line)
{
    // Each line also goes to Qt's debug output, before and regardless of the file write.
    qDebug().noquote() << "[write_log]" << line;
    const QByteArray bytes = line.toUtf8() + '\n';
    QMutexLocker lock(&g_writeMutex);
    QFile file(filePath());
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append))
        return; // logging never stops the program
    file.write(bytes);
    file.close();
}

void Logger::setDefault(Logger *logger)
{
    // The release store pairs with the acquire load, so a thread that reads the pointer sees the
    // writes made before setDefault.
    g_default.storeRelease(logger);
}

Logger *Logger::defaultLogger()
{
    return g_default.loadAcquire();
}

void writeLog(const QString &text, int level)
{
    if (Logger *logger = Logger::defaultLogger())
        logger->log(text, level);
}
