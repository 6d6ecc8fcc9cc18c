// sip_mutation: a mutation campaign at the SIP port of the engine (mutationcampaign.h).
//
//   sip_mutation [--seed N] [--first N] [--rounds N] [--check-every N] [--answer-timeout-ms N]
//                [--max-growth-mib X] [--out DIR] [--print]
//
// --print prints the rounds' datagrams instead of sending them (no engine, no root needed).
// The campaign, kamailio and the engine run in a network namespace of their own that has only a
// loopback interface: mutated messages name other hosts (a flipped byte in "127.0.0.1" makes a public
// address), and the engine answers and looks up whatever a message names. Nothing can leave the
// machine. Making the namespace needs root (CAP_SYS_ADMIN), which the tests have.
// With --host <registrar port> the program is the engine under attack instead (mutationhost.h).

#include "mutationcampaign.h"
#include "mutationhost.h"
#include "privatenetwork.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    const bool host = argc == 3 && std::strcmp(argv[1], "--host") == 0;
    const bool print = argc > 1 && std::strcmp(argv[argc - 1], "--print") == 0;
    // The host is started by the campaign, inside the campaign's namespace already; printing sends nothing.
    if (!host && !print && !PrivateNetwork::enterOwnNamespace("sip_mutation"))
        return 2;
    QCoreApplication app(argc, argv);
    if (host)
        return runMutationHost(quint16(QString::fromLatin1(argv[2]).toUInt()));

    MutationCampaign::Options options;
    options.program = QCoreApplication::applicationFilePath();
    options.outputDir = QDir::current().filePath(QStringLiteral("sip-mutation"));
    const QStringList arguments = app.arguments().mid(1, print ? argc - 2 : -1);
    for (int i = 0; i + 1 < arguments.size(); i += 2) {
        const QString &name = arguments.at(i);
        const QString &value = arguments.at(i + 1);
        bool ok = true;
        if (name == QLatin1String("--seed"))
            options.seed = value.toULongLong(&ok);
        else if (name == QLatin1String("--first"))
            options.firstRound = value.toLongLong(&ok);
        else if (name == QLatin1String("--rounds"))
            options.rounds = value.toLongLong(&ok);
        else if (name == QLatin1String("--check-every"))
            options.checkEvery = value.toInt(&ok);
        else if (name == QLatin1String("--answer-timeout-ms"))
            options.answerTimeoutMs = value.toInt(&ok);
        else if (name == QLatin1String("--max-growth-mib"))
            options.maxGrowthMiB = value.toDouble(&ok);
        else if (name == QLatin1String("--out"))
            options.outputDir = value;
        else
            ok = false;
        if (!ok || options.checkEvery < 1 || options.rounds < 1) {
            std::fprintf(stderr, "sip_mutation: bad argument %s %s\n", qPrintable(name), qPrintable(value));
            return 2;
        }
    }
    if (arguments.size() % 2 != 0) {
        std::fprintf(stderr, "sip_mutation: %s needs a value\n", qPrintable(arguments.last()));
        return 2;
    }
    if (print) {
        MutationCampaign::print(options);
        return 0;
    }
    return MutationCampaign(options).run();
}
