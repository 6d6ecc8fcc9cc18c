#include "residentmemory.h"

#include <QCoreApplication>
#include <QFile>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <malloc.h>

long residentKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

long residentKiBOfSelf()
{
    return residentKiB(QCoreApplication::applicationPid());
}

QByteArray mappedFiles(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid > 0 ? pid : QCoreApplication::applicationPid()));
    return maps.open(QIODevice::ReadOnly) ? maps.readAll() : QByteArray();
}

double residentMiB(qint64 pid)
{
    const long kib = residentKiB(pid > 0 ? pid : QCoreApplication::applicationPid());
    return kib > 0 ? kib / 1024.0 : 0;
}

double heapInUseMiB()
{
    // malloc_info() reports every arena (each thread allocates from its own), mallinfo2() only the
    // main one. In use = what the arenas hold from the system, less their free chunks, plus mmapped
    // blocks; the totals after the last heap are the sums over all arenas.
    char *text = nullptr;
    size_t size = 0;
    FILE *stream = open_memstream(&text, &size);
    if (!stream)
        return 0;
    malloc_info(0, stream);
    std::fclose(stream);
    const QByteArray xml(text, qsizetype(size));
    std::free(text);
    const qsizetype totals = xml.lastIndexOf("</heap>");
    auto value = [&](const QByteArray &element) -> double {
        const qsizetype at = xml.indexOf(element, totals);
        if (at < 0)
            return 0;
        const qsizetype sizeAt = xml.indexOf("size=\"", at) + 6;
        return xml.mid(sizeAt, xml.indexOf('"', sizeAt) - sizeAt).toDouble();
    };
    const double inUse = value("<system type=\"current\"") - value("<total type=\"fast\"")
        - value("<total type=\"rest\"") + value("<total type=\"mmap\"");
    return inUse / (1024.0 * 1024.0);
}

double residentAfterTrimMiB()
{
    malloc_trim(0);
    return residentMiB();
}
