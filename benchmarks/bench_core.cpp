// Prints figures for the paths that run often: a task handed to the engine thread (the GUI's way to
// reach the SIP core), a settings save of a whole category, and a log line. Not a test: nothing here
// fails on a time.
#include "enginefixture.h"

#include "base/logger.h"
#include "storage/settingsstore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {
struct Figures {
    double median, p95, max;
};

Figures figures(QList<qint64> nanoseconds)
{
    std::sort(nanoseconds.begin(), nanoseconds.end());
    auto at = [&](double q) { return nanoseconds.at(qMin(nanoseconds.size() - 1, qsizetype(q * nanoseconds.size()))) / 1000.0; };
    return {at(0.5), at(0.95), nanoseconds.last() / 1000.0};
}

void print(const char *what, int runs, const Figures &f)
{
    std::printf("%-44s %6d runs  median %9.1f us  p95 %9.1f us  max %9.1f us\n", what, runs, f.median, f.p95, f.max);
}

template <class F>
QList<qint64> measure(int runs, F f)
{
    QList<qint64> times;
    QElapsedTimer timer;
    for (int i = 0; i < runs; ++i) {
        timer.start();
        f(i);
        times << timer.nsecsElapsed();
    }
    return times;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);

    {
        EngineFixture engine;
        if (!engine.startEngine()) {
            std::fprintf(stderr, "the engine did not start\n");
            return 1;
        }
        SipPhone *phone = engine.phone();
        // The loop waits up to 20 ms between turns; posting wakes it, so a round trip stays far below.
        print("engine task round trip (runOnEngine)", 500,
              figures(measure(500, [phone](int) { phone->runOnEngine([] { return 1; }); })));
        print("engine snapshot read (isIdle)", 10000, figures(measure(10000, [phone](int) { (void)phone->isIdle(); })));
        engine.stopEngine();
    }

    QTemporaryDir dir;
    {
        SettingsStore store(dir.filePath(QStringLiteral("sftpdata")));
        SettingsMap accounts;
        for (int i = 0; i < 40; ++i)
            accounts.insert(QStringLiteral("key_%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("value"));
        print("settings save of 40 keys (one category)", 50, figures(measure(50, [&](int i) {
                  accounts[QStringLiteral("key_00")] = QString::number(i);
                  store.save_accounts(accounts);
              })));
    }
    print("settings open and load of 40 keys", 50, figures(measure(50, [&](int) {
              SettingsStore store(dir.filePath(QStringLiteral("sftpdata")));
          })));

    Logger logger(dir.path());
    print("program log line (open, append, close)", 5000,
          figures(measure(5000, [&](int i) { logger.log(QStringLiteral("[bench] line %1").arg(i)); })));
    return 0;
}
