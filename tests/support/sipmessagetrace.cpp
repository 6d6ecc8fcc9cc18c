/*
 * Parses the message trace that sipp writes into a list of SIP messages and answers queries over
 * it. fromText splits the text on dashed separator lines and keeps each block whose first line
 * says sent or received, storing its direction, start line and CRLF text. fromFile reads the file
 * as UTF-8 and hands it to fromText, or yields an empty trace when the file cannot be opened. The
 * trace queries filter the stored order by direction, method and status code, and the message
 * accessors split each text at its first blank CRLF line into headers and body.
 */
#include "sipmessagetrace.h"

#include <QFile>
#include <QRegularExpression>

bool SipTraceMessage::isRequest(const QString &method) const
{
    return startLine.startsWith(method + QLatin1Char(' '));
}

bool SipTraceMessage::isResponse(int code) const
{
    return statusCode() == code;
}

int SipTraceMessage::statusCode() const
{
    if (!startLine.startsWith(QLatin1String("SIP/2.0 ")))
        return 0;
    // "SIP/2.0 486 Busy Here" gives mid(8, 3) = "486", so 486; a code that is not digits gives 0
    // from toInt.
    return startLine.mid(8, 3).toInt();
}

QStringList SipTraceMessage::headers(const QString &name) const
{
    QStringList values;
    // Only the text before the first blank line is searched, so colons in the body are never read
    // as headers, and i starts at 1 to skip the start line.
    const QString head = text.section(QLatin1String("\r\n\r\n"), 0, 0);
    const QStringList lines = head.split(QLatin1String("\r\n"));
    for (int i = 1; i < lines.size(); ++i) {
        const int colon = lines[i].indexOf(QLatin1Char(':'));
        // colon > 0 drops lines that begin with a colon; the name is trimmed, so "Via : x" matches
        // "via".
        if (colon > 0 && lines[i].left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            values << lines[i].mid(colon + 1).trimmed();
    }
    return values;
}

QString SipTraceMessage::header(const QString &name) const
{
    const QStringList values = headers(name);
    return values.isEmpty() ? QString() : values.first();
}

QString SipTraceMessage::body() const
{
    const int end = text.indexOf(QLatin1String("\r\n\r\n"));
    // The + 4 steps over the CRLF CRLF; with no blank line there is no body.
    return end < 0 ? QString() : text.mid(end + 4);
}

SipTraceMessage SipMessageTrace::firstReceivedRequest(const QString &method) const
{
    for (const SipTraceMessage &m : m_messages)
        if (!m.sent && m.isRequest(method))
            return m;
    return SipTraceMessage();
}

SipTraceMessage SipMessageTrace::lastReceivedRequest(const QString &method) const
{
    // Walking backwards makes the first match the latest one.
    for (auto m = m_messages.crbegin(); m != m_messages.crend(); ++m)
        if (!m->sent && m->isRequest(method))
            return *m;
    return SipTraceMessage();
}

QList<SipTraceMessage> SipMessageTrace::receivedRequests(const QString &method) const
{
    QList<SipTraceMessage> result;
    for (const SipTraceMessage &m : m_messages)
        if (!m.sent && m.isRequest(method))
            result.append(m);
    return result;
}

QString SipTraceMessage::mediaDirection() const
{
    const QString sdp = body();
    if (sdp.isEmpty())
        return QString();
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("a=(sendonly|recvonly|inactive|sendrecv)")).match(sdp);
    // Only the first direction attribute in the whole SDP counts, session or media level alike; a
    // body with none of the four counts as sendrecv.
    return match.hasMatch() ? match.captured(1) : QStringLiteral("sendrecv");
}

QList<SipTraceMessage> SipMessageTrace::received() const
{
    QList<SipTraceMessage> result;
    for (const SipTraceMessage &m : m_messages)
        if (!m.sent)
            result << m;
    return result;
}

QList<int> SipMessageTrace::receivedStatusCodes() const
{
    QList<int> codes;
    for (const SipTraceMessage &m : m_messages)
        if (!m.sent && m.statusCode() > 0)
            codes << m.statusCode();
    return codes;
}

SipMessageTrace SipMessageTrace::fromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return SipMessageTrace();
    return fromText(QString::fromUtf8(file.readAll()));
}

SipMessageTrace SipMessageTrace::fromText(const QString &text)
{
    // The match takes a line of twenty or more dashes and the rest of that line, the time stamp
    // included, so each block begins with its direction line.
    static const QRegularExpression separator(QStringLiteral("^-{20,}.*\\n"),
                                              QRegularExpression::MultilineOption);
    static const QRegularExpression direction(
        QStringLiteral("^\\w+ message (sent|received) [^\\n]*\\n\\n"));
    SipMessageTrace trace;
    const QStringList blocks = text.split(separator, Qt::SkipEmptyParts);
    for (const QString &block : blocks) {
        const QRegularExpressionMatch m = direction.match(block);
        if (!m.hasMatch())
            continue;
        SipTraceMessage message;
        message.sent = m.captured(1) == QLatin1String("sent");
        message.text = block.mid(m.capturedLength());
        // sipp ends each block with blank lines of its own; keep the body.
        while (message.text.endsWith(QLatin1String("\n\n")))
            message.text.chop(1);
        // The start line is everything before the first CRLF; a block whose message is empty is
        // not kept.
        message.startLine = message.text.section(QLatin1String("\r\n"), 0, 0).trimmed();
        if (!message.startLine.isEmpty())
            trace.m_messages << message;
    }
    return trace;
}
