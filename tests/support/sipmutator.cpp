/*
 * Turns corpus messages into fuzzing rounds. The constructor seeds a 64-bit Mersenne Twister from
 * the seed and the round index, and every random choice in round, mutate and badByte draws from it
 * in a fixed order, so the same pair always gives the same datagrams. round picks a base message
 * and has mutate apply one to three steps to it. It caps the result at kMaxDatagram and may add a
 * follow-up datagram. Before each step mutate locates the header lines and body afresh with
 * linesOf and bodyStart, because earlier steps shift every offset. Each step appends what it did
 * to operations.
 */
#include "sipmutator.h"

#include <QRegularExpression>

namespace {

// The line ranges of a message: [start, end) without the line end; the header block only when
// headersOnly (the lines after the request or status line, up to the blank line).
struct Line {
    int start;
    int end;
};

// Lines end at LF; a CR just before it is left out of the range. For "INVITE x\r\nA:
// 1\r\n\r\nbody" with headersOnly, the ranges are {0,8} and {10,14}, the empty line at 16 stops
// the scan, and dropping the first leaves {10,14}.
QList<Line> linesOf(const QByteArray &message, bool headersOnly)
{
    QList<Line> lines;
    int start = 0;
    while (start < message.size()) {
        int end = message.indexOf('\n', start);
        if (end < 0)
            end = int(message.size());
        // end > start keeps an empty line at the very start from reading the byte before it.
        const int textEnd = (end > start && message.at(end - 1) == '\r') ? end - 1 : end;
        if (headersOnly && textEnd == start)
            break; // the blank line: the body follows
        lines.append({start, textEnd});
        start = end + 1;
    }
    if (headersOnly && !lines.isEmpty())
        lines.removeFirst(); // the request or status line
    return lines;
}

int bodyStart(const QByteArray &message)
{
    const int blank = int(message.indexOf("\r\n\r\n"));
    // Without a blank line the whole message counts as headers and the body is empty.
    return blank < 0 ? int(message.size()) : blank + 4;
}

// Values at and past the 32-bit signed and unsigned limits, signs, hex and exponent forms, leading
// zeros, and values that are empty, blank or not numbers.
const QList<QByteArray> kExtremeNumbers{"0", "-1", "4294967295", "4294967296", "2147483648", "99999999999999999999",
                                        "1e9", "0x10", "", " ", "abc", "1 2", "+5", "00000000000000000001"};

} // namespace

SipMutator::SipMutator(quint64 seed, quint64 index)
{
    // Seeds of consecutive rounds are spread over the generator's whole state.
    std::seed_seq sequence{quint32(seed), quint32(seed >> 32), quint32(index), quint32(index >> 32), 0x5157u};
    // The seed_seq mixes the high halves as well, so seeds or indexes that differ only above bit
    // 31 still give different streams.
    m_random.seed(sequence);
}

int SipMutator::between(int low, int high)
{
    // Both bounds are inclusive; callers keep low no greater than high.
    return std::uniform_int_distribution<int>(low, high)(m_random);
}

char SipMutator::badByte()
{
    static const char kBad[] = {'\0', '\x01', '\x7f', ' ', ':', '\t', '"', '<', '@', ',', ';', '=', '\r', '\n', '/'};
    // Half the time a high byte in 0x80..0xff, otherwise one of the listed controls and
    // separators.
    return chance(50) ? char(between(0x80, 0xff)) : kBad[between(0, int(sizeof kBad) - 1)];
}

SipMutator::Round SipMutator::round(const QList<SipCorpus::Message> &corpus)
{
    Round round;
    // The corpus must not be empty, since between(0, -1) has no valid range.
    const SipCorpus::Message &base = corpus.at(between(0, int(corpus.size()) - 1));
    round.operations << QString::fromLatin1(base.name);
    QByteArray datagram = mutate(base.text, corpus, round.operations);
    // The cut keeps each datagram within one UDP datagram; "the same again" below copies this cut
    // version.
    round.datagrams.append({datagram.left(kMaxDatagram), false});
    // What may follow the hostile datagram at once, before the round's follow-up request.
    switch (between(0, 9)) {
    case 0:
        round.operations << QStringLiteral("then a keep-alive");
        round.datagrams.append({"\r\n\r\n", false});
        break;
    case 1:
        round.operations << QStringLiteral("then the same again");
        round.datagrams.append(round.datagrams.first());
        break;
    case 2:
        round.operations << QStringLiteral("then junk from the other socket");
        round.datagrams.append({QByteArray(between(1, 64), 'x') + "\r\n", true});
        break;
    default:
        break;
    }
    return round;
}

QByteArray SipMutator::mutate(QByteArray message, const QList<SipCorpus::Message> &corpus, QStringList &operations)
{
    const int count = between(1, 3);
    // The loop stops once a step empties the message (a cut to 0 bytes), since most steps index
    // into it.
    for (int n = 0; n < count && !message.isEmpty(); ++n) {
        const QList<Line> headers = linesOf(message, true);
        // With no header lines the range is {0,0}, and the steps that need a header line do
        // nothing.
        const Line header = headers.isEmpty() ? Line{0, 0} : headers.at(between(0, int(headers.size()) - 1));
        const int colon = int(message.indexOf(':', header.start));
        // nameEnd is the colon when it lies on this line, otherwise the line end, so a line
        // without a colon is all name. For "CSeq: 1 INVITE" at 10, nameEnd is 14 and the value
        // starts at 15.
        const int nameEnd = (colon >= header.start && colon < header.end) ? colon : header.end;
        // Values 0 to 15 each pick a case; 16 picks the default.
        switch (between(0, 16)) {
        case 0: { // byte flips anywhere
            const int flips = between(1, 8);
            for (int i = 0; i < flips; ++i)
                message[between(0, int(message.size()) - 1)] ^= char(1 << between(0, 7));
            operations << QStringLiteral("%1 byte flips").arg(flips);
            break;
        }
        case 1: // a bad byte in place of the first of a header name
            if (header.end > header.start) {
                message[header.start] = badByte();
                operations << QStringLiteral("bad first byte of header line at %1").arg(header.start);
            }
            break;
        case 2: // a bad byte inside a header name
            if (nameEnd > header.start + 1) {
                const int at = between(header.start + 1, nameEnd - 1);
                message[at] = badByte();
                operations << QStringLiteral("bad byte inside a header name at %1").arg(at);
            }
            break;
        case 3: // a bad byte inside a header value
            if (header.end > nameEnd + 1) {
                const int at = between(nameEnd + 1, header.end - 1);
                message[at] = badByte();
                operations << QStringLiteral("bad byte inside a header value at %1").arg(at);
            }
            break;
        case 4: { // a NUL anywhere, mostly among the headers
            // Three times in four the NUL goes into the start line and headers only.
            const int limit = chance(75) ? bodyStart(message) : int(message.size());
            const int at = between(0, std::max(0, limit - 1));
            message.insert(at, '\0');
            operations << QStringLiteral("NUL inserted at %1").arg(at);
            break;
        }
        case 5: // a duplicated header line
            if (header.end > header.start) {
                // The copy and a CRLF are inserted before the line, so the original follows its
                // copy.
                message.insert(header.start, message.mid(header.start, header.end - header.start) + "\r\n");
                operations << QStringLiteral("header line duplicated");
            }
            break;
        case 6: // a dropped header line
            if (header.end > header.start) {
                // The + 2 takes the CRLF that ends the line as well.
                message.remove(header.start, header.end - header.start + 2);
                operations << QStringLiteral("header line dropped");
            }
            break;
        case 7: { // a folded line: a line end and white space inside a header, or a header line that
                  // continues the one before it
            if (header.end <= header.start)
                break;
            if (chance(50)) {
                // The range includes header.end, so the fold may come at the line end.
                const int at = between(header.start, header.end);
                message.insert(at, chance(50) ? "\r\n " : "\r\n\t");
                operations << QStringLiteral("line folded at %1").arg(at);
            } else {
                // A leading space makes the line a continuation of the one before it.
                message.insert(header.start, ' ');
                operations << QStringLiteral("header line turned into a continuation");
            }
            break;
        }
        case 8: { // truncated
            const int at = between(0, int(message.size()) - 1);
            // The cut leaves at most size - 1 bytes; a cut to 0 ends the loop.
            message.truncate(at);
            operations << QStringLiteral("cut to %1 bytes").arg(at);
            break;
        }
        case 9: { // a wrong Content-Length
            // Only the first Content-Length or compact l header is changed, and the operation is
            // recorded even when there is none. Reading the bytes as Latin-1 keeps string offsets
            // equal to byte offsets, so capturedStart indexes the QByteArray.
            static const QRegularExpression length(QStringLiteral("(?:^|\\n)(?:Content-Length|l)[ \\t]*:[ \\t]*([^\\r\\n]*)"),
                                                   QRegularExpression::CaseInsensitiveOption);
            const QRegularExpressionMatch match = length.match(QString::fromLatin1(message));
            // With a 100-byte body, case 0 gives 101 to 100100 and case 1 gives 50 to 99.
            const int body = int(message.size()) - bodyStart(message);
            QByteArray value;
            switch (between(0, 4)) {
            case 0: value = QByteArray::number(body + between(1, 100000)); break;
            case 1: value = QByteArray::number(std::max(0, body - between(1, 50))); break;
            case 2: value = QByteArray::number(-between(1, 1000)); break;
            default: value = kExtremeNumbers.at(between(0, int(kExtremeNumbers.size()) - 1)); break;
            }
            if (match.hasMatch())
                message.replace(match.capturedStart(1), match.capturedLength(1), value);
            operations << QStringLiteral("Content-Length %1").arg(QString::fromLatin1(value));
            break;
        }
        case 10: { // bare LF line ends, everywhere or in part
            const bool all = chance(50);
            int replaced = 0;
            // Removing the CR leaves at on the LF, so the search from at + 1 resumes after it.
            for (int at = int(message.indexOf("\r\n")); at >= 0; at = int(message.indexOf("\r\n", at + 1)))
                if (all || chance(30)) {
                    message.remove(at, 1);
                    ++replaced;
                }
            operations << QStringLiteral("%1 bare LF line ends").arg(replaced);
            break;
        }
        case 11: { // spliced with another message, or two messages in one datagram
            const QByteArray &other = corpus.at(between(0, int(corpus.size()) - 1)).text;
            if (chance(50)) {
                const int cut = between(0, int(message.size()));
                // The message is cut anywhere and the other message is joined from a random offset
                // onward.
                message = message.left(cut) + other.mid(between(0, int(other.size()) - 1));
                operations << QStringLiteral("spliced at %1 with another message").arg(cut);
            } else {
                message += other;
                operations << QStringLiteral("followed by another message in the datagram");
            }
            break;
        }
        case 12: { // a number at its limits (CSeq, Max-Forwards, Expires, a port, a status code)
            static const QRegularExpression number(QStringLiteral("\\d+"));
            QList<QRegularExpressionMatch> numbers;
            // Only numbers before the body are candidates; Latin-1 keeps the offsets valid for the
            // bytes.
            for (const QRegularExpressionMatch &m : number.globalMatch(QString::fromLatin1(message.left(bodyStart(message)))))
                numbers << m;
            if (numbers.isEmpty())
                break;
            const QRegularExpressionMatch &m = numbers.at(between(0, int(numbers.size()) - 1));
            const QByteArray value = kExtremeNumbers.at(between(0, int(kExtremeNumbers.size()) - 1));
            message.replace(m.capturedStart(), m.capturedLength(), value);
            operations << QStringLiteral("number at %1 made %2").arg(m.capturedStart()).arg(QString::fromLatin1(value));
            break;
        }
        case 13: { // a header line grown long
            if (header.end <= nameEnd)
                break;
            // The piece is up to 40 bytes of the value from just after the colon; it is empty when
            // the colon ends the line, so nothing grows.
            const QByteArray piece = message.mid(nameEnd + 1, std::min(header.end - nameEnd - 1, 40));
            const int times = between(10, 1500);
            // The growth is inserted at the line end and capped at kMaxDatagram / 2, so 40 bytes ×
            // 1500 = 60000 becomes 32753 bytes.
            message.insert(header.end, piece.repeated(times).left(SipMutator::kMaxDatagram / 2));
            operations << QStringLiteral("header value grown by %1 bytes").arg(std::min<qsizetype>(piece.size() * times, SipMutator::kMaxDatagram / 2));
            break;
        }
        case 14: { // random bytes inserted
            const int at = between(0, int(message.size()));
            QByteArray bytes(between(1, 16), '\0');
            for (char &c : bytes)
                c = char(between(0, 255));
            message.insert(at, bytes);
            operations << QStringLiteral("%1 random bytes at %2").arg(bytes.size()).arg(at);
            break;
        }
        case 15: { // a separator doubled or removed (":" ";" "<" ">" "\"" "," "=")
            // The set also holds '@'.
            static const QByteArray separators = ":;<>\",=@";
            QList<int> positions;
            for (int i = 0; i < message.size(); ++i)
                if (separators.contains(message.at(i)))
                    positions << i;
            if (positions.isEmpty())
                break;
            const int at = positions.at(between(0, int(positions.size()) - 1));
            if (chance(50))
                message.insert(at, message.at(at));
            else
                message.remove(at, 1);
            operations << QStringLiteral("separator at %1 doubled or removed").arg(at);
            break;
        }
        default: { // the request or status line changed: method, version or code
            static const QList<QByteArray> starts{"INVITE", "SIP/2.0", "SIP/2.0 ", "SIP/3.0", "sip/2.0", "INVITE  ",
                                                  "ACK", "HTTP/1.1", "SIP/2.0 999", "SIP/2.0 0", "\xb5NVITE", ""};
            // Everything before the first space, the method or the version, is replaced, and the
            // rest stays; a message without a space is left as it is.
            const int space = int(message.indexOf(' '));
            if (space < 0)
                break;
            message.replace(0, space, starts.at(between(0, int(starts.size()) - 1)));
            operations << QStringLiteral("start line changed");
            break;
        }
        }
    }
    return message;
}
