// Prints how soon a phone is registered again after its network comes back: the time from the link
// coming up to the registrar's 200 OK for the REGISTER (kamailio logs the moment it saves the binding
// and answers), for the engine and for linphonec (the same SIP stack in its command-line phone, with
// the stack's own five-second network check), side by side in the same namespaces and the same
// rounds. Each round takes the phone side's link down for 7 s (long enough for linphonec's check to
// see it) and brings it up. Median, minimum and maximum of the rounds.
//
// Runs in a network of its own (needs root): the phone side is this process's namespace, kamailio
// runs in a second one, a veth pair joins them, and the phone side's default route points at the
// server side so that linphonec's check finds a local address (the route is put back with the link
// each round); nothing leaves the two namespaces.
// Usage: bench_reachability [rounds, default 10]. Not a test: nothing fails on a time.

#include "enginefixture.h"
#include "kamailioserver.h"
#include "linphonecpeer.h"
#include "privatenetwork.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QThread>

#include <linphone/core.h>

#include <algorithm>
#include <cstdio>

namespace {
const QString kEngineUser = QStringLiteral("1001");
const QString kLinphonecUser = QStringLiteral("1002");
const QString kPassword = QStringLiteral("bench-pw");
constexpr int kDownMs = 7000;
constexpr int kWaitMs = 20000;

int registeredCount(KamailioServer &kamailio, const QString &user)
{
    return int(kamailio.log().count(QStringLiteral("registered %1 contact").arg(user)));
}

QString figures(QList<double> values)
{
    if (values.isEmpty())
        return QStringLiteral("no rounds");
    std::sort(values.begin(), values.end());
    const double median = values.size() % 2
                              ? values.at(values.size() / 2)
                              : (values.at(values.size() / 2 - 1) + values.at(values.size() / 2)) / 2;
    return QStringLiteral("median %1 ms  min %2 ms  max %3 ms  (%4 rounds)")
        .arg(median, 0, 'f', 0)
        .arg(values.first(), 0, 'f', 0)
        .arg(values.last(), 0, 'f', 0)
        .arg(values.size());
}
} // namespace

int main(int argc, char *argv[])
{
    if (!PrivateNetwork::enterOwnNamespace("bench_reachability"))
        return 2;
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 10;

    NamespacePair network;
    const QStringList defaultRoute{QStringLiteral("route"),
                                   QStringLiteral("replace"),
                                   QStringLiteral("default"),
                                   QStringLiteral("via"),
                                   QString::fromLatin1(NamespacePair::serverAddress),
                                   QStringLiteral("dev"),
                                   QString::fromLatin1(NamespacePair::phoneLink),
                                   QStringLiteral("onlink")};
    if (!network.setUp() || !network.ipOnPhone(defaultRoute))
        return 2;
    KamailioServer kamailio;
    kamailio.setHost(QString::fromLatin1(NamespacePair::serverAddress), network.childSetup());
    kamailio.addUser(kEngineUser, kPassword);
    kamailio.addUser(kLinphonecUser, kPassword);
    kamailio.setDebug(true);
    if (!kamailio.start()) {
        std::fprintf(stderr, "kamailio did not start: %s\n", qPrintable(kamailio.describe()));
        return 2;
    }

    EngineFixture engine;
    QFile rc(engine.dataDir() + QStringLiteral("/linphonerc"));
    QByteArray config = EngineFixture::loopbackLinphonerc();
    config.replace("bind_address=127.0.0.1\n", "");
    if (!rc.open(QIODevice::WriteOnly) || rc.write(config) < 0)
        return 2;
    rc.close();
    engine.signIn(kamailio, kEngineUser, kPassword, QStringLiteral("bench"));
    if (!engine.startEngine() || !engine.waitForRegistration(LinphoneRegistrationOk, 10000)) {
        std::fprintf(stderr, "the engine did not register\n");
        return 2;
    }
    LinphonecPeer linphonec(kLinphonecUser, kPassword);
    linphonec.setBindAddress(QString());
    if (!linphonec.start(kamailio)) {
        std::fprintf(stderr, "linphonec did not register: %s\n", qPrintable(linphonec.describe()));
        return 2;
    }
    QTest::qWait(1000);

    const QString link = QString::fromLatin1(NamespacePair::phoneLink);
    QList<double> engineTimes;
    QList<double> linphonecTimes;
    for (int round = 0; round < rounds; ++round) {
        network.ipOnPhone({QStringLiteral("link"), QStringLiteral("set"), link, QStringLiteral("down")});
        QTest::qWait(kDownMs);
        const int engineBefore = registeredCount(kamailio, kEngineUser);
        const int linphonecBefore = registeredCount(kamailio, kLinphonecUser);
        QElapsedTimer sinceUp;
        network.ipOnPhone({QStringLiteral("link"), QStringLiteral("set"), link, QStringLiteral("up")});
        sinceUp.start();
        // The link's going down took the default route with it; it comes back with the link, as a
        // DHCP client or the network manager would put it back.
        network.ipOnPhone(defaultRoute);
        double engineMs = -1;
        double linphonecMs = -1;
        while ((engineMs < 0 || linphonecMs < 0) && sinceUp.elapsed() < kWaitMs) {
            if (engineMs < 0 && registeredCount(kamailio, kEngineUser) > engineBefore)
                engineMs = double(sinceUp.nsecsElapsed()) / 1e6;
            if (linphonecMs < 0 && registeredCount(kamailio, kLinphonecUser) > linphonecBefore)
                linphonecMs = double(sinceUp.nsecsElapsed()) / 1e6;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            QThread::msleep(1);
        }
        std::printf("round %2d: engine %8.0f ms   linphonec %8.0f ms\n", round + 1, engineMs, linphonecMs);
        std::fflush(stdout);
        if (engineMs >= 0)
            engineTimes << engineMs;
        if (linphonecMs >= 0)
            linphonecTimes << linphonecMs;
        QTest::qWait(1000);
    }
    std::printf("link up -> 200 OK for the REGISTER (at the registrar)\n");
    std::printf("  engine:    %s\n", qPrintable(figures(engineTimes)));
    std::printf("  linphonec: %s\n", qPrintable(figures(linphonecTimes)));
    return 0;
}
