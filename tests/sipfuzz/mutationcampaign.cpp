#include "mutationcampaign.h"

#include "figures.h"
#include "mutationhost.h"
#include "residentmemory.h"
#include "sipcorpus.h"
#include "sipppeer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The host's heap figures ("allocated=<bytes> active=<bytes> ...") in MiB, by name; empty for "none".
QMap<QByteArray, double> heapMiB(const QByteArray &figures)
{
    QMap<QByteArray, double> values;
    for (const QByteArray &pair : figures.split(' ')) {
        const qsizetype equals = pair.indexOf('=');
        const QByteArray name = pair.left(equals);
        const bool allocatorFigure = std::any_of(kHeapFigureNames.begin(), kHeapFigureNames.end(),
                                                 [&](const char *known) { return name == known; });
        if (equals > 0 && allocatorFigure) // not the host's object counts
            values.insert(pair.left(equals), pair.mid(equals + 1).toDouble() / (1 << 20));
    }
    return values;
}

constexpr int kSenders = 4;
// How long the engine is left without datagrams before its memory is read: longer than what the
// stack keeps of the traffic just before (a transaction lives 32 s after its final answer, a channel
// to a sender about a minute, and their count depends on the traffic of that last minute: 6 500 to
// 14 000 of the stack's objects at checkpoints 10 000 rounds apart), and than the 10 s after which
// jemalloc hands idle pages back.
constexpr int kSettleMs = 75000;

int loopbackSocket(quint16 *port)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        qFatal("no loopback UDP socket");
    int size = 4 << 20;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    *port = ntohs(address.sin_port);
    return fd;
}

// The Call-ID of a final response ("SIP/2.0 2xx".."6xx"), empty for anything else.
QByteArray finalAnswerCallId(const QByteArray &datagram)
{
    if (!datagram.startsWith("SIP/2.0 ") || datagram.size() < 12 || datagram.at(8) < '2')
        return {};
    static const QRegularExpression header(QStringLiteral("\\n(?:Call-ID|i)[ \\t]*:[ \\t]*([^\\r\\n]+)"),
                                           QRegularExpression::CaseInsensitiveOption);
    return header.match(QString::fromLatin1(datagram)).captured(1).trimmed().toLatin1();
}

// A datagram as a C string literal, for the failure file.
QByteArray escaped(const QByteArray &bytes)
{
    QByteArray text = "\"";
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\\' || c == '"')
            text += '\\' + QByteArray(1, c);
        else if (c == '\r')
            text += "\\r";
        else if (c == '\n')
            text += "\\n\"\n\"";
        else if (u < 0x20 || u >= 0x7f)
            text += "\\x" + QByteArray::number(u, 16).rightJustified(2, '0') + "\"\"";
        else
            text += c;
    }
    return text + "\"";
}

} // namespace

MutationCampaign::MutationCampaign(const Options &options)
    : m_options(options)
{
    for (int i = 0; i <= kSenders; ++i) {
        quint16 port = 0;
        m_sockets.push_back(loopbackSocket(&port));
        m_ports.push_back(port);
    }
}

MutationCampaign::~MutationCampaign()
{
    stopHost();
    for (const int fd : m_sockets)
        ::close(fd);
}

bool MutationCampaign::startHost()
{
    stopHost();
    m_host = std::make_unique<PeerProcess>(QStringLiteral("engine host"));
    const QString log = QDir(m_options.outputDir).filePath(QStringLiteral("engine-host-%1.log").arg(++m_hostStarts));
    m_heapReports = 0;
    // SIP_MUTATION_HOST_PREFIX runs the engine under a tool, e.g. "gdb -batch -ex run -ex bt --args".
    QStringList command = QProcess::splitCommand(qEnvironmentVariable("SIP_MUTATION_HOST_PREFIX"));
    command << m_options.program << QStringLiteral("--host") << QString::number(m_kamailio.port());
    if (!m_host->start(command.first(), command.mid(1), m_options.outputDir, log))
        return false;
    static const QRegularExpression ready(QStringLiteral("engine-port (\\d+)"));
    if (!m_host->waitForOutput(ready, 30000))
        return false;
    m_enginePort = quint16(ready.match(m_host->output()).captured(1).toUInt());
    m_pending.clear();
    return m_enginePort > 0;
}

void MutationCampaign::stopHost()
{
    if (m_host)
        m_host->stop();
    m_host.reset();
}

bool MutationCampaign::hostAlive() const
{
    // The process object learns of the child's end through the event loop.
    QCoreApplication::processEvents();
    return m_host && m_host->isRunning();
}

double MutationCampaign::hostResidentMiB() const
{
    return m_host ? residentMiB(m_host->pid()) : 0;
}

double MutationCampaign::settledHostResidentMiB()
{
    // A hostile datagram of 60 kB costs the stack's parser tens of MB for the few milliseconds it
    // takes (a lexer token for every character: 40 MB at the peak in a heap profile of these rounds);
    // the allocator keeps such freed pages for a while (jemalloc, the program's, hands them back about
    // 10 s after they fell idle). Memory compared straight
    // after the last datagram would count whichever peak came last: the engine's own memory is what
    // it still holds once the allocator has caught up. Answers keep being read meanwhile. Only a run
    // held to a limit waits (the bounded campaign in the test command prints its figures as read).
    if (m_options.maxGrowthMiB < 0)
        return hostResidentMiB();
    QElapsedTimer quiet;
    quiet.start();
    while (quiet.elapsed() < kSettleMs && hostAlive())
        drain(100);
    return hostResidentMiB();
}

QByteArray MutationCampaign::hostHeap()
{
    if (!hostAlive())
        return {};
    const int report = ++m_heapReports;
    ::kill(pid_t(m_host->pid()), SIGUSR1);
    const QRegularExpression line(QStringLiteral("heap %1 ([^\\n]*)").arg(report));
    if (!m_host->waitForOutput(line, 5000))
        return {};
    return line.match(m_host->output()).captured(1).toUtf8();
}

void MutationCampaign::send(int socket, const QByteArray &bytes)
{
    sockaddr_in engine{};
    engine.sin_family = AF_INET;
    engine.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    engine.sin_port = htons(m_enginePort);
    for (;;) {
        const ssize_t sent = ::sendto(m_sockets.at(size_t(socket)), bytes.constData(), size_t(bytes.size()), 0,
                                      reinterpret_cast<sockaddr *>(&engine), sizeof engine);
        if (sent >= 0 || errno != EAGAIN)
            break;
        drain(1); // the send buffer is full: let the engine read
    }
    ++m_datagrams;
    m_window.append({socket, bytes});
}

void MutationCampaign::drain(int waitMs)
{
    std::vector<pollfd> fds;
    for (const int fd : m_sockets)
        fds.push_back({fd, POLLIN, 0});
    if (::poll(fds.data(), fds.size(), waitMs) <= 0)
        return;
    static QByteArray buffer(70000, '\0');
    for (const pollfd &p : fds) {
        if (!(p.revents & POLLIN))
            continue;
        for (;;) {
            const ssize_t got = ::recv(p.fd, buffer.data(), size_t(buffer.size()), 0);
            if (got <= 0)
                break;
            const QByteArray callId = finalAnswerCallId(QByteArray::fromRawData(buffer.constData(), got));
            if (!callId.isEmpty())
                m_pending.remove(callId);
        }
    }
}

QByteArray MutationCampaign::probe(int socket)
{
    SipCorpus::Addressing addressing{m_enginePort, m_ports.at(size_t(socket)),
                                     "p" + QByteArray::number(++m_probes) + "s" + QByteArray::number(m_options.seed)};
    m_pending.insert(SipCorpus::callId(addressing));
    send(socket, SipCorpus::options(addressing));
    return SipCorpus::callId(addressing);
}

QString MutationCampaign::check(int timeoutMs)
{
    probe(kSenders); // the other socket
    QElapsedTimer waited;
    waited.start();
    while (!m_pending.isEmpty() && waited.elapsed() < timeoutMs && hostAlive())
        drain(20);
    if (!hostAlive())
        return QStringLiteral("the engine ended (%1; its output: %2)")
            .arg(m_host->exitCode() < 0 ? QStringLiteral("crashed or killed") : QStringLiteral("exit code %1").arg(m_host->exitCode()),
                 QDir(m_options.outputDir).filePath(QStringLiteral("engine-host-%1.log").arg(m_hostStarts)));
    if (!m_pending.isEmpty())
        return QStringLiteral("no answer within %1 ms to %2 request(s), e.g. %3")
            .arg(timeoutMs)
            .arg(m_pending.size())
            .arg(QString::fromLatin1(*m_pending.cbegin()));
    return {};
}

int MutationCampaign::run()
{
    QDir().mkpath(m_options.outputDir);
    m_kamailio.addUser(QStringLiteral("1001"), QStringLiteral("pw1001"));
    if (!m_kamailio.start() || !startHost()) {
        figure("[sip mutation] the engine did not start: %s", qPrintable(m_host ? m_host->describe() : m_kamailio.describe()));
        return 2;
    }
    figure("[sip mutation] seed %llu, rounds %lld to %lld, a check every %d rounds", m_options.seed,
           m_options.firstRound, m_options.firstRound + m_options.rounds - 1, m_options.checkEvery);
    const QByteArray mapped = mappedFiles(m_host->pid());
    figure("[sip mutation] the engine's allocator: %s",
           mapped.contains("libjemalloc") ? "jemalloc, as the program's"
           : mapped.contains("libasan")   ? "AddressSanitizer's"
                                          : "the C library's");

    // The engine's memory is compared from the end of the first tenth of the rounds on: by then the
    // stack's caches and the channels it keeps for a minute have reached their steady size.
    const qint64 warmUp = m_options.rounds / 10;
    double residentAfterWarmUp = hostResidentMiB();
    QByteArray heapAfterWarmUp;
    bool warmedUp = false;
    qint64 windowStart = m_options.firstRound;
    QElapsedTimer clock;
    clock.start();
    qint64 mutated = 0;
    const qint64 end = m_options.firstRound + m_options.rounds;
    for (qint64 index = m_options.firstRound; index < end; ++index) {
        const int socket = int(index % kSenders);
        SipMutator mutator(m_options.seed, quint64(index));
        const SipCorpus::Addressing addressing{m_enginePort, m_ports.at(size_t(socket)),
                                               QByteArray::number(m_options.seed) + "x" + QByteArray::number(index)};
        const SipMutator::Round round = mutator.round(SipCorpus::messages(addressing));
        for (const SipMutator::Datagram &datagram : round.datagrams)
            send(datagram.fromOtherSocket ? kSenders : socket, datagram.bytes);
        mutated += round.datagrams.size();
        m_windowOperations << QStringLiteral("round %1: %2").arg(index).arg(round.operations.join(QStringLiteral(", ")));
        probe(socket); // the follow-up from the same socket
        drain(0);

        if ((index + 1 - m_options.firstRound) % m_options.checkEvery != 0 && index + 1 != end)
            continue;
        const QString failure = check(m_options.answerTimeoutMs);
        if (!failure.isEmpty()) {
            report(failure, windowStart, index);
            return 1;
        }
        m_history = m_window;
        m_window.clear();
        m_windowOperations.clear();
        windowStart = index + 1;
        if (!warmedUp && index + 1 - m_options.firstRound >= warmUp) {
            residentAfterWarmUp = settledHostResidentMiB();
            heapAfterWarmUp = hostHeap();
            warmedUp = true;
        }
        if ((index + 1 - m_options.firstRound) % 100000 == 0)
            figure("[sip mutation] %lld rounds, %lld mutated datagrams, %.0f datagrams/s, engine resident %.1f MiB, heap %s",
                   index + 1 - m_options.firstRound, mutated, m_datagrams * 1000.0 / std::max<qint64>(1, clock.elapsed()),
                   hostResidentMiB(), hostHeap().constData());
    }
    const double seconds = clock.elapsed() / 1000.0;

    // The next normal call through kamailio still rings with the PBX's caller details.
    SippPeer caller(QStringLiteral("uac_incoming_call.xml"));
    caller.setService(QStringLiteral("1001"));
    caller.setRemote(m_kamailio.port());
    static const QRegularExpression rang(QStringLiteral("rang 山田 太郎"));
    const bool callRang = caller.start() && m_host->waitForOutput(rang, 15000);
    caller.waitForFinished(20000);
    const QString final = callRang ? check(m_options.answerTimeoutMs) : QStringLiteral("the call through kamailio did not ring");
    const double residentEnd = settledHostResidentMiB();
    const QMap<QByteArray, double> heapBefore = heapMiB(heapAfterWarmUp);
    const QMap<QByteArray, double> heapEnd = heapMiB(hostHeap());
    figure("[sip mutation] seed %llu: %lld rounds, %lld mutated datagrams, %lld datagrams in all (follow-ups and "
           "probes included) in %.1f s (%.0f/s)",
           m_options.seed, m_options.rounds, mutated, m_datagrams, seconds, m_datagrams / std::max(0.001, seconds));
    const QByteArray settled = m_options.maxGrowthMiB < 0 ? QByteArray()
                                                          : ", each read after " + QByteArray::number(kSettleMs / 1000) + " s without datagrams";
    figure("[sip mutation] engine resident memory: %.1f MiB after %lld warm-up rounds, %.1f MiB at the end (%+.2f MiB)%s",
           residentAfterWarmUp, warmUp, residentEnd, residentEnd - residentAfterWarmUp, settled.constData());
    // What of the resident memory is the engine's objects and what the allocator keeps: jemalloc's own
    // figures at the same two reads (none on another allocator).
    if (!heapBefore.isEmpty() && !heapEnd.isEmpty()) {
        QByteArray line;
        for (auto it = heapEnd.cbegin(); it != heapEnd.cend(); ++it)
            line += QByteArray(line.isEmpty() ? "" : ", ") + it.key() + ' ' + QByteArray::number(heapBefore.value(it.key()), 'f', 2) + " -> "
                    + QByteArray::number(it.value(), 'f', 2) + " (" + (it.value() >= heapBefore.value(it.key()) ? "+" : "")
                    + QByteArray::number(it.value() - heapBefore.value(it.key()), 'f', 2) + ")";
        figure("[sip mutation] engine heap, jemalloc's figures in MiB at the same reads: %s", line.constData());
    }
    if (!final.isEmpty()) {
        report(final, end, end);
        return 1;
    }
    figure("[sip mutation] the engine survived every datagram, answered every sender, and the next call rang "
           "with the PBX's caller details");
    if (m_options.maxGrowthMiB >= 0 && residentEnd - residentAfterWarmUp > m_options.maxGrowthMiB) {
        figure("[sip mutation] FAILED: the engine grew by more than %.1f MiB", m_options.maxGrowthMiB);
        return 1;
    }
    return 0;
}

void MutationCampaign::print(const Options &options)
{
    for (qint64 index = options.firstRound; index < options.firstRound + options.rounds; ++index) {
        const SipCorpus::Addressing addressing{0, 0, QByteArray::number(options.seed) + "x" + QByteArray::number(index)};
        const SipMutator::Round round = SipMutator(options.seed, quint64(index)).round(SipCorpus::messages(addressing));
        figure("// round %lld: %s", index, qPrintable(round.operations.join(QStringLiteral(", "))));
        for (const SipMutator::Datagram &datagram : round.datagrams)
            figure("%s%s", datagram.fromOtherSocket ? "// from the other socket\n" : "", escaped(datagram.bytes).constData());
    }
}

bool MutationCampaign::failsOnFreshEngine(const QList<Sent> &sequence)
{
    if (!startHost())
        return false; // not this sequence's doing
    m_window.clear();
    for (const Sent &sent : sequence) {
        send(sent.socket, sent.bytes);
        QThread::msleep(2); // the engine reads each on its own, as in the campaign
        drain(0);
    }
    QThread::msleep(50);
    // Every socket that sent something, and the other one, must still be answered.
    QSet<int> used;
    for (const Sent &sent : sequence)
        used.insert(sent.socket);
    for (const int socket : std::as_const(used))
        probe(socket);
    return !check(m_options.answerTimeoutMs).isEmpty();
}

QList<MutationCampaign::Sent> MutationCampaign::minimise(const QList<Sent> &sequence)
{
    // Delta debugging (ddmin): drop chunks while the rest still fails, with ever smaller chunks.
    QList<Sent> current = sequence;
    int chunks = 2;
    int tries = 0;
    while (current.size() >= 2 && tries < 300) {
        const int chunk = int((current.size() + chunks - 1) / chunks);
        bool reduced = false;
        for (int start = 0; start < current.size() && tries < 300; start += chunk) {
            QList<Sent> rest = current.mid(0, start) + current.mid(start + chunk);
            ++tries;
            if (!rest.isEmpty() && failsOnFreshEngine(rest)) {
                current = rest;
                chunks = std::max(chunks - 1, 2);
                reduced = true;
                break;
            }
        }
        if (!reduced) {
            if (chunk == 1)
                break;
            chunks = std::min<int>(int(current.size()), chunks * 2);
        }
    }
    figure("[sip mutation] minimised from %lld to %lld datagrams in %d replays", qlonglong(sequence.size()),
           qlonglong(current.size()), tries);
    return current;
}

void MutationCampaign::report(const QString &what, qint64 firstRound, qint64 lastRound)
{
    figure("[sip mutation] FAILED: %s", qPrintable(what));
    figure("[sip mutation] seed %llu, rounds %lld to %lld; again with: --seed %llu --first %lld --rounds %lld",
           m_options.seed, firstRound, lastRound, m_options.seed, firstRound, lastRound - firstRound + 1);
    for (const QString &line : std::as_const(m_windowOperations))
        figure("[sip mutation]   %s", qPrintable(line));
    if (m_host)
        figure("[sip mutation] engine output (tail):\n%s", qPrintable(m_host->output().right(4000)));

    // The rounds of the window before the failure, and the check before it (its state may have been
    // set up there), made again on a fresh engine and cut down.
    const QList<Sent> sequence = m_history + m_window;
    if (!failsOnFreshEngine(sequence)) {
        figure("[sip mutation] the %lld datagrams since the check before do not fail on a fresh engine; "
               "run the seed from round %lld to look further back",
               qlonglong(sequence.size()), std::max<qint64>(0, firstRound - 1000));
        return;
    }
    const QList<Sent> smallest = minimise(sequence);
    QByteArray text = "// seed " + QByteArray::number(m_options.seed) + ", rounds " + QByteArray::number(firstRound)
        + " to " + QByteArray::number(lastRound) + ": " + what.toUtf8() + "\n// datagrams in order (socket: bytes)\n";
    for (const Sent &sent : smallest)
        text += "// socket " + QByteArray::number(sent.socket) + (sent.socket == kSenders ? " (other)" : "") + "\n"
            + escaped(sent.bytes) + "\n";
    const QString path = QDir(m_options.outputDir)
                             .filePath(QStringLiteral("failure-seed%1-round%2.txt").arg(m_options.seed).arg(firstRound));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text);
    figure("[sip mutation] the smallest failing sequence (%s):\n%s", qPrintable(path), text.constData());
}
