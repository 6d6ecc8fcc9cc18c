#include "residentmemory.h"

#include <QCoreApplication>
#include <QFile>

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
