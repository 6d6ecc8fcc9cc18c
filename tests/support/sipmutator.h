#pragma once

#include "sipcorpus.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <random>

// Turns valid SIP messages into hostile datagrams, deterministically: the datagrams of a round depend
// on the seed and the round's index alone, so any round can be made again without the rounds before.
//
// The mutations are those that found defects in the SIP stack's reader before: bytes flipped; a byte
// that no header may hold at the start of or inside a header name or value; NULs; duplicated, dropped
// and folded lines; truncation; a Content-Length that is too large, too small, negative, huge or no
// number; bare LF line ends; a message spliced with another, or two in one datagram; numbers at their
// limits; a line grown to tens of kilobytes. One to three of them go into each datagram.
class SipMutator {
public:
    // One datagram of a round, sent from the round's sender socket (or from the other socket).
    struct Datagram {
        QByteArray bytes;
        bool fromOtherSocket = false;
    };
    struct Round {
        QList<Datagram> datagrams;
        QStringList operations; // what was done, for the failure report
    };

    SipMutator(quint64 seed, quint64 index);

    // The round's datagrams, from the corpus addressed to the engine; the largest fits a UDP datagram.
    Round round(const QList<SipCorpus::Message> &corpus);

    static constexpr int kMaxDatagram = 65507;

private:
    QByteArray mutate(QByteArray message, const QList<SipCorpus::Message> &corpus, QStringList &operations);

    // A random integer in [low, high].
    int between(int low, int high);
    bool chance(int percent) { return between(1, 100) <= percent; }
    // A byte that no header name holds: high bytes, controls, separators.
    char badByte();

    std::mt19937_64 m_random;
};
