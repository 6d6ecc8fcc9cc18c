#pragma once

#include <QList>
#include <QString>

// One SIP message from a sipp message trace (-trace_msg).
struct SipTraceMessage
{
    bool sent = false;   // sent by sipp (else received from the other side)
    QString startLine;   // "INVITE sip:... SIP/2.0" or "SIP/2.0 200 OK"
    QString text;        // the whole message, CRLF as in the wire format

    bool isRequest(const QString &method) const;   // e.g. "INVITE"
    bool isResponse(int code) const;               // e.g. 486
    int statusCode() const;                        // 0 for requests
    // First header with this name (case-insensitive, compact forms not
    // expanded), without the name; empty when absent.
    QString header(const QString &name) const;
    QStringList headers(const QString &name) const;
    QString body() const;
    // The media direction the SDP body offers or answers ("sendonly" when it holds the other side,
    // "recvonly", "inactive", else "sendrecv"); empty without a body.
    QString mediaDirection() const;
};

// Reads the message trace file that sipp writes with -trace_msg
// -message_file FILE: blocks that start with a dashed line and a time stamp,
// then "UDP message sent (N bytes):" or "UDP message received [N] bytes :".
class SipMessageTrace
{
public:
    static SipMessageTrace fromFile(const QString &path);
    static SipMessageTrace fromText(const QString &text);

    const QList<SipTraceMessage> &messages() const { return m_messages; }
    // Messages received by sipp, i.e. what the other side sent.
    QList<SipTraceMessage> received() const;
    // First received request with this method; an empty message when none.
    SipTraceMessage firstReceivedRequest(const QString &method) const;
    // Last received request with this method; an empty message when none.
    SipTraceMessage lastReceivedRequest(const QString &method) const;
    // Every received request with this method, in order.
    QList<SipTraceMessage> receivedRequests(const QString &method) const;
    // Status codes of the responses received, in order.
    QList<int> receivedStatusCodes() const;
    bool isEmpty() const { return m_messages.isEmpty(); }

private:
    QList<SipTraceMessage> m_messages;
};
