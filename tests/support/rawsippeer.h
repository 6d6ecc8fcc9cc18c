#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QUdpSocket>

// A UDP socket on 127.0.0.1 that sends hand-made SIP datagrams, byte for byte, to a port (hostile
// messages that no SIP tool would build) and collects what comes back. Test thread only.
class RawSipPeer {
public:
    RawSipPeer();

    quint16 port() const { return m_socket.localPort(); }
    bool send(const QByteArray &datagram, quint16 toPort);
    // Sends an OPTIONS with a fresh Call-ID and waits for its final response: the far end has handled
    // every datagram sent before (one socket, in order) and still answers. Its status code, 0 when none
    // came within the time.
    int probe(quint16 toPort, int timeoutMs = 10000);
    // Every datagram received so far, in order.
    const QList<QByteArray> &received();

    // An INVITE from this socket to user@127.0.0.1:toPort with an SDP offer for a port where nothing
    // listens. fromDisplay goes in front of the From address as it is (quotes included); extraHeaders
    // are whole header lines (without line end).
    QByteArray invite(const QByteArray &callId, quint16 toPort, const QByteArray &user,
                      const QByteArray &fromDisplay, const QList<QByteArray> &extraHeaders) const;
    // Any request outside a dialog, built the same way; contentType and body only when body is given.
    QByteArray request(const QByteArray &method, const QByteArray &callId, quint16 toPort, const QByteArray &user,
                       const QByteArray &fromDisplay, const QList<QByteArray> &extraHeaders,
                       const QByteArray &contentType = {}, const QByteArray &body = {}) const;

private:
    void readPending();

    QUdpSocket m_socket;
    QList<QByteArray> m_received;
    int m_probes = 0;
};
