#include "sipcorpus.h"

namespace SipCorpus {
namespace {

const QByteArray kSdpOffer = "v=0\r\no=pbx 1 1 IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n"
                             "m=audio 9 RTP/AVP 0 8 101\r\na=rtpmap:0 PCMU/8000\r\na=rtpmap:8 PCMA/8000\r\n"
                             "a=rtpmap:101 telephone-event/8000\r\na=fmtp:101 0-15\r\na=sendrecv\r\n";
const QByteArray kSdpHold = "v=0\r\no=pbx 1 2 IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n"
                            "m=audio 9 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\na=sendonly\r\n";
const QByteArray kCaller =
    u8R"(caller: {"name":"山田 太郎","organization":"株式会社サンプル商事","number":"0312345678","aiNumber":"0501234567","scenarioName":"受付"})";

// The request line and the headers every request of the far end carries; inDialog adds the phone's
// tag to To.
QByteArray requestHead(const Addressing &a, const QByteArray &method, int cseq, bool inDialog,
                       const QByteArray &cseqMethod = {})
{
    const QByteArray engine = "127.0.0.1:" + QByteArray::number(a.enginePort);
    const QByteArray sender = "127.0.0.1:" + QByteArray::number(a.senderPort);
    return method + " sip:1001@" + engine + " SIP/2.0\r\n"
        "Via: SIP/2.0/UDP " + sender + ";rport;branch=z9hG4bK-" + a.token + "-" + method.toLower() + "\r\n"
        "From: \"佐藤 花子\" <sip:0312345678@" + sender + ">;tag=f" + a.token + "\r\n"
        "To: <sip:1001@" + engine + ">" + (inDialog ? ";tag=t" + a.token : QByteArray()) + "\r\n"
        "Call-ID: " + callId(a) + "\r\n"
        "CSeq: " + QByteArray::number(cseq) + " " + (cseqMethod.isEmpty() ? method : cseqMethod) + "\r\n"
        "Max-Forwards: 70\r\n"
        "Contact: <sip:0312345678@" + sender + ">\r\n"
        "User-Agent: AI-PBX/3.2\r\n";
}

QByteArray withBody(const QByteArray &head, const QByteArray &contentType, const QByteArray &body)
{
    QByteArray message = head;
    if (!body.isEmpty())
        message += "Content-Type: " + contentType + "\r\n";
    return message + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// A response of the far end to a request the phone sent: the phone's own Via (its port), its tag in
// From; the far end's tag in To when in a dialog.
QByteArray response(const Addressing &a, const QByteArray &statusLine, const QByteArray &method, bool inDialog,
                    const QList<QByteArray> &headers = {}, const QByteArray &contentType = {},
                    const QByteArray &body = {})
{
    const QByteArray engine = "127.0.0.1:" + QByteArray::number(a.enginePort);
    const QByteArray sender = "127.0.0.1:" + QByteArray::number(a.senderPort);
    QByteArray head = "SIP/2.0 " + statusLine + "\r\n"
        "Via: SIP/2.0/UDP " + engine + ";branch=z9hG4bK.r" + a.token + ";rport=" + QByteArray::number(a.enginePort)
        + ";received=127.0.0.1\r\n"
        "From: <sip:1001@" + engine + ">;tag=t" + a.token + "\r\n"
        "To: <sip:1002@" + sender + ">" + (inDialog ? ";tag=f" + a.token : QByteArray()) + "\r\n"
        "Call-ID: " + callId(a) + "\r\n"
        "CSeq: 20 " + method + "\r\n";
    for (const QByteArray &header : headers)
        head += header + "\r\n";
    return withBody(head, contentType, body);
}

} // namespace

QByteArray callId(const Addressing &a)
{
    return "mut-" + a.token + "@127.0.0.1";
}

QByteArray options(const Addressing &a)
{
    return withBody(requestHead(a, "OPTIONS", 1, false) + "Accept: application/sdp\r\n", {}, {});
}

QList<Message> messages(const Addressing &a)
{
    const QByteArray contact = "Contact: <sip:1002@127.0.0.1:" + QByteArray::number(a.senderPort) + ">";
    return {
        {"INVITE", withBody(requestHead(a, "INVITE", 1, false) + kCaller + "\r\n"
                                + "x-unique-id: 1718000000.42\r\nBB-Callid: bb-" + a.token + "\r\n"
                                + "Alert-Info: <http://127.0.0.1/ring>;info=alert-internal\r\n"
                                + "Allow: INVITE, ACK, CANCEL, OPTIONS, BYE, REFER, NOTIFY, INFO\r\n"
                                + "Supported: replaces, timer\r\nSession-Expires: 1800\r\n",
                            "application/sdp", kSdpOffer)},
        {"re-INVITE", withBody(requestHead(a, "INVITE", 2, true), "application/sdp", kSdpHold)},
        {"ACK", withBody(requestHead(a, "ACK", 1, true), {}, {})},
        {"BYE", withBody(requestHead(a, "BYE", 3, true) + "Reason: Q.850;cause=16;text=\"Normal\"\r\n", {}, {})},
        {"CANCEL", withBody(requestHead(a, "CANCEL", 1, false), {}, {})},
        {"REFER", withBody(requestHead(a, "REFER", 4, true) + "Refer-To: <sip:1002@127.0.0.1:"
                               + QByteArray::number(a.senderPort) + "?Replaces=abc%40127.0.0.1%3Bto-tag%3Dx%3Bfrom-tag%3Dy>\r\n"
                               + "Referred-By: <sip:0312345678@127.0.0.1>\r\n",
                           {}, {})},
        {"NOTIFY", withBody(requestHead(a, "NOTIFY", 5, true) + "Event: refer;id=4\r\n"
                                + "Subscription-State: terminated;reason=noresource\r\n",
                            "message/sipfrag;version=2.0", "SIP/2.0 200 OK\r\n")},
        {"OPTIONS", options(a)},
        {"INFO", withBody(requestHead(a, "INFO", 6, true), "application/dtmf-relay", "Signal=5\r\nDuration=160\r\n")},
        {"MESSAGE", withBody(requestHead(a, "MESSAGE", 1, false), "text/plain;charset=UTF-8", u8"折り返しお願いします")},
        {"SUBSCRIBE", withBody(requestHead(a, "SUBSCRIBE", 1, false) + "Event: dialog\r\nExpires: 600\r\n"
                                   + "Accept: application/dialog-info+xml\r\n",
                               {}, {})},
        {"REGISTER", withBody(requestHead(a, "REGISTER", 1, false) + "Expires: 3600\r\n", "text/plain", "register\r\n")},
        {"100", response(a, "100 Trying", "INVITE", false)},
        {"180", response(a, "180 Ringing", "INVITE", true, {contact})},
        {"183", response(a, "183 Session Progress", "INVITE", true, {contact}, "application/sdp", kSdpOffer)},
        {"200 INVITE", response(a, "200 OK", "INVITE", true, {contact, "Allow: INVITE, ACK, BYE, REFER, NOTIFY"},
                                "application/sdp", kSdpOffer)},
        {"200 BYE", response(a, "200 OK", "BYE", true)},
        {"202 REFER", response(a, "202 Accepted", "REFER", true, {contact})},
        {"302", response(a, "302 Moved Temporarily", "INVITE", true, {"Contact: <sip:1003@127.0.0.1>"})},
        {"401", response(a, "401 Unauthorized", "REGISTER", false,
                         {"WWW-Authenticate: Digest realm=\"127.0.0.1\", nonce=\"abc" + a.token + "\", algorithm=MD5, qop=\"auth\""})},
        {"407", response(a, "407 Proxy Authentication Required", "INVITE", true,
                         {"Proxy-Authenticate: Digest realm=\"127.0.0.1\", nonce=\"n" + a.token + "\", stale=FALSE"})},
        {"486", response(a, "486 Busy Here", "INVITE", true)},
        {"487", response(a, "487 Request Terminated", "INVITE", true)},
        {"503", response(a, "503 Service Unavailable", "OPTIONS", false, {"Retry-After: 30"})},
        {"603", response(a, "603 Decline", "INVITE", true, {"Reason: SIP;cause=603;text=\"Declined\""})},
    };
}

} // namespace SipCorpus
