#pragma once

#include "sipmutator.h"

#include "kamailioserver.h"
#include "peerprocess.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <vector>

// A mutation campaign at the engine's SIP port: rounds of hostile datagrams (SipMutator), each round
// followed by a valid OPTIONS from the same socket; every few rounds a check that the engine answered
// each of those and still answers another socket. A crash, a sanitizer report or an unanswered sender
// stops the campaign: it prints the seed and the rounds, makes the failure again on a fresh engine
// and cuts the datagram sequence down to the smallest one that still fails, written to a file.
// Prints figures: datagrams, rate, the engine's resident memory after the warm-up and at the end.
//
// The engine runs in a child process (this program with --host, see mutationhost.h), registered at
// a kamailio of the campaign's own. Single thread.
class MutationCampaign {
public:
    struct Options {
        quint64 seed = 1;
        qint64 firstRound = 0;
        qint64 rounds = 1000;
        int checkEvery = 8;            // rounds between checks
        int answerTimeoutMs = 5000;    // for a follow-up's answer at a check
        double maxGrowthMiB = -1;      // fail when the engine grew more after the warm-up; < 0: print only
        QString program;               // this executable, started with --host
        QString outputDir;             // failure files, the host's log
    };

    explicit MutationCampaign(const Options &options);
    ~MutationCampaign();

    // Runs the rounds; 0 when the engine survived them all and answered every sender.
    int run();
    // Prints the rounds' datagrams and what was done to each, without an engine (ports as 0).
    static void print(const Options &options);

private:
    struct Sent {
        int socket; // index into m_sockets; the last one is the other socket
        QByteArray bytes;
    };

    bool startHost();
    void stopHost();
    // Waits until every follow-up sent so far is answered and a probe from the other socket is too.
    // Empty when so; otherwise what went wrong.
    QString check(int timeoutMs);
    void send(int socket, const QByteArray &bytes);
    // Reads what came back; records the Call-IDs of final answers.
    void drain(int waitMs);
    bool hostAlive() const;
    QByteArray probe(int socket);
    double hostResidentMiB() const;
    // The engine's resident memory once it has been left alone long enough for its allocator to hand
    // back the pages of a passing peak (see the definition).
    double settledHostResidentMiB();
    // The engine's allocator's own figures (the host's "heap" line, without its number), read now;
    // empty when the host did not answer.
    QByteArray hostHeap();

    // Replays the sequence on a fresh engine: true when it fails (crash, report, unanswered socket).
    bool failsOnFreshEngine(const QList<Sent> &sequence);
    QList<Sent> minimise(const QList<Sent> &sequence);
    void report(const QString &what, qint64 firstRound, qint64 lastRound);

    Options m_options;
    KamailioServer m_kamailio;
    std::unique_ptr<PeerProcess> m_host;
    int m_hostStarts = 0;
    int m_heapReports = 0; // of the current host
    quint16 m_enginePort = 0;
    std::vector<int> m_sockets; // the senders, then the other socket
    std::vector<quint16> m_ports;
    QSet<QByteArray> m_pending;  // Call-IDs of requests waiting for their final answer
    QList<Sent> m_history;       // the datagrams since the check before the last
    QList<Sent> m_window;        // since the last check
    QStringList m_windowOperations;
    qint64 m_datagrams = 0;
    qint64 m_probes = 0;
};
