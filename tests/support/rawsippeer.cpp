#include "rawsippeer.h"

#include "waituntil.h"

#include <QRegularExpression>

RawSipPeer::RawSipPeer()
{
    m_socket.bind(QHostAddress::LocalHost, 0);
}

bool RawSipPeer::send(const QByteArray &datagram, quint16 toPort)
{
    return m_socket.writeDatagram(datagram, QHostAddress::LocalHost, toPort) == datagram.size();
}

const QList<QByteArray> &RawSipPeer::received()
{
    readPending();
    return m_received;
}

void RawSipPeer::readPending()
{
    while (m_socket.hasPendingDatagrams()) {
        QByteArray datagram(int(m_socket.pendingDatagramSize()), '\0');
        m_socket.readDatagram(datagram.data(), datagram.size());
        m_received.append(datagram);
    }
}

int RawSipPeer::probe(quint16 toPort, int timeoutMs)
{
    const QByteArray callId = "probe-" + QByteArray::number(++m_probes) + "@127.0.0.1";
    const QByteArray port = QByteArray::number(this->port());
    const QByteArray options = "OPTIONS sip:probe@127.0.0.1:" + QByteArray::number(toPort) + " SIP/2.0\r\n"
        "Via: SIP/2.0/UDP 127.0.0.1:" + port + ";rport;branch=z9hG4bK-" + callId.left(callId.indexOf('@')) + "\r\n"
        "From: <sip:probe@127.0.0.1:" + port + ">;tag=p" + QByteArray::number(m_probes) + "\r\n"
        "To: <sip:probe@127.0.0.1:" + QByteArray::number(toPort) + ">\r\n"
        "Call-ID: " + callId + "\r\n"
        "CSeq: 1 OPTIONS\r\nMax-Forwards: 70\r\nContent-Length: 0\r\n\r\n";
    if (!send(options, toPort))
        return 0;
    const QByteArray callIdLine = QByteArray("Call-ID: ") + callId;
    static const QRegularExpression statusLine(QStringLiteral("^SIP/2\\.0 ([2-6]\\d\\d) "));
    int code = 0;
    waitUntil([&] {
        readPending();
        for (const QByteArray &datagram : std::as_const(m_received)) {
            const QRegularExpressionMatch match = statusLine.match(QString::fromLatin1(datagram));
            if (match.hasMatch() && datagram.contains(callIdLine)) {
                code = match.captured(1).toInt();
                return true;
            }
        }
        return false;
    }, timeoutMs);
    return code;
}

QByteArray RawSipPeer::invite(const QByteArray &callId, quint16 toPort, const QByteArray &user,
                              const QByteArray &fromDisplay, const QList<QByteArray> &extraHeaders) const
{
    const QByteArray body = "v=0\r\no=caller 1 1 IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n"
                            "m=audio 9 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\n";
    return request("INVITE", callId, toPort, user, fromDisplay, extraHeaders, "application/sdp", body);
}

QByteArray RawSipPeer::request(const QByteArray &method, const QByteArray &callId, quint16 toPort,
                               const QByteArray &user, const QByteArray &fromDisplay,
                               const QList<QByteArray> &extraHeaders, const QByteArray &contentType,
                               const QByteArray &body) const
{
    const QByteArray port = QByteArray::number(this->port());
    const QByteArray to = "sip:" + user + "@127.0.0.1:" + QByteArray::number(toPort);
    // Branch and tag are tokens: the Call-ID without its "@host".
    const QByteArray token = callId.left(callId.indexOf('@'));
    QByteArray message = method + " " + to + " SIP/2.0\r\n"
        "Via: SIP/2.0/UDP 127.0.0.1:" + port + ";rport;branch=z9hG4bK-" + token + "\r\n"
        "From: " + fromDisplay + "<sip:0312345678@127.0.0.1:" + port + ">;tag=" + token + "\r\n"
        "To: <" + to + ">\r\n"
        "Call-ID: " + callId + "\r\n"
        "CSeq: 1 " + method + "\r\nMax-Forwards: 70\r\n"
        "Contact: <sip:0312345678@127.0.0.1:" + port + ">\r\n";
    for (const QByteArray &header : extraHeaders)
        message += header + "\r\n";
    if (!body.isEmpty())
        message += "Content-Type: " + contentType + "\r\n";
    message += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
    return message + body;
}
