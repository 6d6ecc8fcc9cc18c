#include "recordingsoundsink.h"

QStringList RecordingSoundSink::played() const
{
    QStringList out;
    for (const Request &request : m_requests) {
        if (!request.isStop())
            out << QStringLiteral("%1 x %2").arg(request.file).arg(request.loops);
    }
    return out;
}
