#pragma once

#include <QByteArray>
#include <QList>

// Valid SIP messages of the kinds the phone exchanges with the PBX and with other phones, as the
// starting points of mutation: an INVITE with an SDP offer and the PBX's caller headers, a re-INVITE,
// ACK, BYE, CANCEL, REFER, NOTIFY with a sipfrag body, OPTIONS, INFO with a key tone, MESSAGE,
// SUBSCRIBE, REGISTER with a body, and responses from 1xx to 6xx in and out of a dialog.
namespace SipCorpus {

struct Message {
    const char *name;
    QByteArray text;
};

// Where the messages go and come from. token makes Call-IDs, branches and tags unique per round.
struct Addressing {
    quint16 enginePort = 0;
    quint16 senderPort = 0;
    QByteArray token;
};

// Every message of the corpus, addressed.
QList<Message> messages(const Addressing &addressing);
// A plain OPTIONS from the sender, whose final answer shows that the engine still serves that sender.
QByteArray options(const Addressing &addressing);
// The Call-ID that options() and messages() use for this addressing.
QByteArray callId(const Addressing &addressing);

} // namespace SipCorpus
