// Prints how fast the engine answers the network, side by side with linphonec (the same SIP stack in
// its own command-line phone) in one run, both registered at one kamailio on 127.0.0.1:
//   - incoming INVITE -> 180 Ringing at the caller (sipp straight at each phone), p50 / p95;
//   - screen action -> SIP message on the wire at the caller, p50 / p95 (the engine only): decline
//     (603), answer (200), hold (re-INVITE), hang-up (BYE);
//   - idle CPU and wake-ups per second, signed in, no call;
//   - start -> REGISTER 200 OK;
//   - resident memory growth over calls after a warm-up;
//   - the real program (signed in at the stand-in account server and kamailio, main screen, on an X
//     server of its own as on a desk): idle CPU, wake-ups and resident memory.
// Usage: bench_ringing [calls per round, default 200] [rounds, default 3]; bench_ringing program
// [calls] for the real program's idle figures alone, then its resident memory after each 100 of
// `calls` incoming calls; bench_ringing engine [calls] [rounds] for the engine's
// INVITE -> 180 alone after a warm-up round, with its resident memory after each round; bench_ringing
// ringer [calls] [rounds] for the same with a sound server and a ringer device (a PulseAudio of its own
// with a null sink), where each call rings with the program's ringtone as on a desk. Not a test:
// nothing fails on a time. Prints the figures and a table against the goals.

#include "enginefixture.h"
#include "freeport.h"
#include "kamailioserver.h"
#include "linphonecpeer.h"
#include "privatepulseaudio.h"
#include "programinstance.h"
#include "residentmemory.h"
#include "sipppeer.h"
#include "standinserver.h"
#include "virtualdisplay.h"
#include "storage/settingkeys.h"
#include "storage/settingsstore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <linphone/core.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <unistd.h>

namespace {
const QString kEngineUser = QStringLiteral("1001");
// How long after the screen changed the benchmark presses the next key (hold after the answer,
// hang-up after the hold), as a quick user would.
constexpr int kReactionMs = 300;
const QString kLinphonecUser = QStringLiteral("1002");
const QString kProgramUser = QStringLiteral("1003");

struct Percentiles {
    double p50 = 0, p95 = 0;
    int count = 0;
};

Percentiles percentiles(QList<double> values)
{
    if (values.isEmpty())
        return {};
    std::sort(values.begin(), values.end());
    auto at = [&](double q) { return values.at(qMin(values.size() - 1, qsizetype(q * values.size()))); };
    return {at(0.5), at(0.95), int(values.size())};
}

// Microseconds since the epoch of the "----- 2026-12-12 21:27:52.260412" lines of sipp's message trace,
// paired with the message that follows: (time, "sent"/"received", start line, Call-ID).
struct TracedMessage {
    double atMs;
    bool sent;
    QString startLine;
    QString callId;
};

QList<TracedMessage> readTrace(const QString &path)
{
    QList<TracedMessage> messages;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return messages;
    const QStringList blocks = QString::fromUtf8(file.readAll()).split(QStringLiteral("-----------------------------------------------"));
    static const QRegularExpression head(QStringLiteral("^ (\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d)\\.(\\d{6})\\n(UDP message (sent|received)).*?\\n\\n([^\\n]*)\\n"),
                                         QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression callId(QStringLiteral("\\nCall-ID: *([^\\r\\n]*)"), QRegularExpression::CaseInsensitiveOption);
    for (const QString &block : blocks) {
        const auto m = head.match(block);
        if (!m.hasMatch())
            continue;
        const QDateTime when = QDateTime::fromString(m.captured(1), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        const double ms = double(when.toMSecsSinceEpoch()) + m.captured(2).toDouble() / 1000.0;
        messages.append({ms, m.captured(4) == QLatin1String("sent"), m.captured(5).trimmed(),
                         callId.match(block).captured(1).trimmed()});
    }
    return messages;
}

// Per call: the first INVITE sent to the first response with `code` received, in milliseconds.
QList<double> requestToResponse(const QList<TracedMessage> &trace, int code)
{
    QHash<QString, double> invited;
    QList<double> delays;
    QSet<QString> done;
    const QString status = QStringLiteral("SIP/2.0 %1").arg(code);
    for (const TracedMessage &m : trace) {
        if (m.sent && m.startLine.startsWith(QLatin1String("INVITE")) && !invited.contains(m.callId))
            invited.insert(m.callId, m.atMs);
        else if (!m.sent && m.startLine.startsWith(status) && invited.contains(m.callId) && !done.contains(m.callId)) {
            delays.append(m.atMs - invited.value(m.callId));
            done.insert(m.callId);
        }
    }
    return delays;
}

// Wall-clock time in milliseconds with microsecond resolution, the clock of sipp's trace: a clock of
// whole milliseconds would add up to 1 ms to every delay measured against the trace.
double nowMs()
{
    using namespace std::chrono;
    return double(duration_cast<microseconds>(system_clock::now().time_since_epoch()).count()) / 1000.0;
}

// CPU time of a process's threads, from the scheduler's nanosecond counts (the tick-based utime and
// stime resolve only 10 ms, a tenth of a percent over ten seconds), and their context switches
// (wake-ups).
struct Usage {
    double cpuSeconds = 0;
    qint64 switches = 0;
};

Usage usageOf(qint64 pid)
{
    Usage usage;
    const QStringList tasks = QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &task : tasks) {
        const QString dir = QStringLiteral("/proc/%1/task/%2/").arg(pid).arg(task);
        QFile schedstat(dir + QStringLiteral("schedstat"));
        if (schedstat.open(QIODevice::ReadOnly))
            usage.cpuSeconds += QString::fromLatin1(schedstat.readAll()).section(QLatin1Char(' '), 0, 0).toDouble() / 1e9;
        QFile status(dir + QStringLiteral("status"));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("voluntary_ctxt_switches:"))
                usage.switches += line.mid(24).trimmed().toLongLong();
    }
    return usage;
}

void spin(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
}

// sipp calls `user` straight at `port` `calls` times, one at a time, cancelling at the 180; the
// INVITE -> 180 delays.
QList<double> ringRound(quint16 port, const QString &user, int calls)
{
    SippPeer caller(QStringLiteral("uac_caller_cancels.xml"));
    caller.setService(user);
    caller.setRemote(port);
    caller.setCalls(calls);
    caller.setVar(QStringLiteral("cancel_after_ms"), QStringLiteral("0"));
    caller.setTimeoutSeconds(600);
    if (!caller.start())
        return {};
    while (caller.isRunning())
        spin(50);
    return requestToResponse(readTrace(caller.messageFile()), 180);
}

// The real program, signed in (stand-in account server and kamailio), main screen, no call: CPU share
// of one core and wake-ups per second over `seconds`, and its resident memory at the end; then, when
// `calls` is given, its resident memory after each 100 of them (sipp rings it and cancels at the 180,
// so that each call opens and closes the call screen).
struct ProgramIdle {
    bool measured = false;
    double cpuPercent = 0, wakeUps = 0, rssMiB = 0;
    const char *where = "offscreen"; // the platform it ran on
    QList<double> rssAfterCalls;      // resident memory after each 100 calls, when asked for
};

// The UDP port a process listens on (the program's SIP port: its only UDP socket when idle); 0 when
// none is found.
quint16 udpPortOf(qint64 pid)
{
    QProcess ss;
    ss.start(QStringLiteral("ss"), {QStringLiteral("-Hulnp")});
    if (!ss.waitForFinished(10000))
        return 0;
    const QRegularExpression row(QStringLiteral(R"(:(\d+)\s+\S+\s+users:.*pid=%1,)").arg(pid));
    for (const QString &line : QString::fromLocal8Bit(ss.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = row.match(line);
        if (match.hasMatch())
            return quint16(match.captured(1).toUInt());
    }
    return 0;
}

ProgramIdle measureProgramIdle(const KamailioServer &kamailio, const QString &user, const QString &password,
                               int seconds, int calls = 0)
{
    ProgramIdle result;
    StandinServer standin;
    standin.setSipServer(QStringLiteral("127.0.0.1"), kamailio.port());
    QString error;
    if (!standin.start(&error)) {
        std::fprintf(stderr, "stand-in did not start: %s\n", qPrintable(error));
        return result;
    }
    qputenv("VANTUAI_EXTRA_CA", standin.caFile().toLocal8Bit());
    ProgramInstall install;
    if (!install.isValid())
        return result;
    const QString dataDir = install.programDir() + QStringLiteral("/data");
    QDir().mkpath(dataDir + QStringLiteral("/logs"));
    {
        QFile rc(dataDir + QStringLiteral("/linphonerc"));
        if (!rc.open(QIODevice::WriteOnly))
            return result;
        rc.write(EngineFixture::loopbackLinphonerc());
        SettingsStore settings(dataDir + QStringLiteral("/sftpdata"));
        settings.save_accounts({{SettingKeys::termsAlert, QStringLiteral("true")},
                                {SettingKeys::accountLogin, QStringLiteral("true")},
                                {SettingKeys::appVersion, QStringLiteral("1.1.8")},
                                {SettingKeys::serverAddr, standin.address()},
                                {SettingKeys::accountEmail, QStringLiteral("demo@vantuai.example")},
                                {SettingKeys::accountPassword, QStringLiteral("password")},
                                {SettingKeys::accountName, QStringLiteral("受付")},
                                {SettingKeys::sipAccountName, user},
                                {SettingKeys::sipAccountPw, password},
                                {SettingKeys::sipServerAddr, QStringLiteral("127.0.0.1")},
                                {SettingKeys::sipPortNumber, QString::number(kamailio.port())}});
    }
    // On an X server, as on a desk: the offscreen platform that the tests use would leave out what the
    // program loads to draw on a real display.
    VirtualDisplay display;
    ProgramInstance program(install);
    if (display.start()) {
        program.useDisplay(display.name());
        result.where = "on an X server (Xvfb)";
    } else {
        std::fprintf(stderr, "%s: the program runs offscreen\n", qPrintable(display.error()));
    }
    if (!program.start()
        || !waitForLog(install, QRegularExpression(QStringLiteral("Registration successful")), 30000)) {
        std::fprintf(stderr, "the program did not register\n");
        return result;
    }
    spin(5000); // the main screen's first loads settle
    const Usage before = usageOf(program.pid());
    spin(seconds * 1000);
    const Usage after = usageOf(program.pid());
    result.measured = true;
    result.cpuPercent = 100.0 * (after.cpuSeconds - before.cpuSeconds) / seconds;
    result.wakeUps = double(after.switches - before.switches) / seconds;
    result.rssMiB = residentMiB(program.pid());
    if (calls > 0) {
        const quint16 port = udpPortOf(program.pid());
        for (int done = 0; port != 0 && done < calls; done += 100) {
            ringRound(port, user, std::min(100, calls - done));
            spin(3000); // the last call's screens close
            result.rssAfterCalls.append(residentMiB(program.pid()));
        }
    }
    program.stop();
    return result;
}

// The library whose malloc this process calls: the allocator the engine is timed with.
QString allocatorLibrary()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&std::malloc), &info) == 0 || info.dli_fname == nullptr)
        return QStringLiteral("unknown");
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).fileName();
}

void printRow(const char *what, const Percentiles &ours, const Percentiles &theirs)
{
    std::printf("%-40s  engine p50 %7.2f ms p95 %7.2f ms (%d)   linphonec p50 %7.2f ms p95 %7.2f ms (%d)   ratio p50 %.2f\n",
                what, ours.p50, ours.p95, ours.count, theirs.p50, theirs.p95, theirs.count,
                theirs.p50 > 0 ? ours.p50 / theirs.p50 : 0.0);
}

QString passwordOf(const QString &user)
{
    return QStringLiteral("pw") + user;
}

// kamailio on a free loopback port with these users; false, said, when it did not start.
bool startServer(KamailioServer &server, const QStringList &users)
{
    for (const QString &user : users)
        server.addUser(user, passwordOf(user));
    if (server.start())
        return true;
    std::fprintf(stderr, "kamailio did not start\n");
    return false;
}

// The engine signed in and registered at `server`; false, said, when it did not register.
// *startedAtMs, when given: when the engine was started, after the sign-in.
bool startEngine(const KamailioServer &server, EngineFixture &engine, double *startedAtMs = nullptr)
{
    engine.signIn(server, kEngineUser, passwordOf(kEngineUser), QStringLiteral("bench"));
    if (startedAtMs)
        *startedAtMs = nowMs();
    if (engine.startEngine() && engine.waitForRegistration(2 /* LinphoneRegistrationOk */))
        return true;
    std::fprintf(stderr, "the engine did not register\n");
    return false;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "program") == 0) {
        // The real program alone: quicker to repeat while working on its idle figures.
        KamailioServer server;
        if (!startServer(server, {kProgramUser}))
            return 1;
        const int calls = argc > 2 ? QString::fromLatin1(argv[2]).toInt() : 0;
        const ProgramIdle program = measureProgramIdle(server, kProgramUser, passwordOf(kProgramUser), 20, calls);
        std::printf("real program idle, main screen, %s: %.3f %% of one core (%.1f wake-ups/s), resident %.1f MiB%s\n",
                    program.where, program.cpuPercent, program.wakeUps, program.rssMiB,
                    program.measured ? "" : " (not measured)");
        for (int i = 0; i < program.rssAfterCalls.size(); ++i)
            std::printf("  after %4d calls: resident %.1f MiB\n", std::min(calls, (i + 1) * 100), program.rssAfterCalls[i]);
        if (program.rssAfterCalls.size() >= 3) {
            const qsizetype last = program.rssAfterCalls.size() - 1;
            std::printf("  growth after a warm-up of 200 calls: %+.2f MiB per 100 calls\n",
                        (program.rssAfterCalls[last] - program.rssAfterCalls[1]) / double(last - 1));
        }
        if (calls > 0 && program.rssAfterCalls.isEmpty())
            std::printf("  the calls were not made (the program's SIP port was not found)\n");
        return program.measured ? 0 : 1;
    }
    const bool withRinger = argc > 1 && qstrcmp(argv[1], "ringer") == 0;
    if (argc > 1 && (qstrcmp(argv[1], "engine") == 0 || withRinger)) {
        // The engine's INVITE -> 180 alone: quicker to repeat while comparing builds of it.
        PrivatePulseAudio pulse; // before the engine: its core finds the sound cards when it is made
        if (withRinger && (!pulse.start() || !pulse.addSink(QStringLiteral("ringer"), QStringLiteral("Ringer")))) {
            std::fprintf(stderr, "%s\n", qPrintable(pulse.error()));
            return 1;
        }
        KamailioServer server;
        EngineFixture engine;
        if (withRinger) {
            engine.settings().save_devices({{SettingKeys::ringback, QStringLiteral("Ringer")}});
            QDir().mkpath(engine.programDir() + QStringLiteral("/share/sounds"));
            QFile::copy(QStringLiteral(VANTUAI_SOURCE_DIR "/share/sounds/ring.wav"),
                        engine.programDir() + QStringLiteral("/share/sounds/ring.wav"));
        }
        if (!startServer(server, {kEngineUser}) || !startEngine(server, engine))
            return 1;
        const int calls = argc > 2 ? QString::fromLatin1(argv[2]).toInt() : 200;
        const int rounds = argc > 3 ? QString::fromLatin1(argv[3]).toInt() : 1;
        const quint16 port = quint16(engine.phone()->snapshot().sipPort);
        ringRound(port, kEngineUser, calls); // warm-up
        const double rssAfterWarmUp = residentMiB(QCoreApplication::applicationPid());
        QList<double> delays;
        for (int round = 0; round < rounds; ++round) {
            delays += ringRound(port, kEngineUser, calls);
            std::printf("after round %d: resident %+.2f MiB since the warm-up\n", round + 1,
                        residentMiB(QCoreApplication::applicationPid()) - rssAfterWarmUp);
        }
        const Percentiles ring = percentiles(delays);
        std::printf("incoming INVITE -> 180 Ringing, engine%s (allocator %s): p50 %.2f ms p95 %.2f ms (%d)\n",
                    withRinger ? " ringing on a PulseAudio null sink" : "", qPrintable(allocatorLibrary()), ring.p50,
                    ring.p95, ring.count);
        return ring.count > 0 ? 0 : 1;
    }
    const int calls = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 200;
    const int rounds = argc > 2 ? QString::fromLatin1(argv[2]).toInt() : 3;

    KamailioServer server;
    if (!startServer(server, {kEngineUser, kLinphonecUser, kProgramUser}))
        return 1;

    EngineFixture engine;
    double engineStart = 0;
    if (!startEngine(server, engine, &engineStart))
        return 1;
    const double engineRegisteredMs = nowMs() - engineStart;

    LinphonecPeer linphonec(kLinphonecUser, passwordOf(kLinphonecUser));
    if (!linphonec.start(server)) {
        std::fprintf(stderr, "linphonec did not register\n");
        return 1;
    }
    const quint16 enginePort = quint16(engine.phone()->snapshot().sipPort);
    const qint64 self = QCoreApplication::applicationPid();

    // Idle, side by side.
    spin(1000);
    const Usage ourIdle0 = usageOf(self), theirIdle0 = usageOf(linphonec.pid());
    const int idleMs = 10000;
    spin(idleMs);
    linphonec.output(); // reads its pipe: a full pipe would stop it
    const Usage ourIdle1 = usageOf(self), theirIdle1 = usageOf(linphonec.pid());

    // Ringing, rounds alternating between the two phones.
    QList<double> ours, theirs;
    double rssAfterWarmUp = 0;
    for (int round = 0; round < rounds; ++round) {
        ours += ringRound(enginePort, kEngineUser, calls);
        theirs += ringRound(linphonec.sipPort(), kLinphonecUser, calls);
        linphonec.output(); // reads its pipe: a full pipe would stop it
        if (round == 0)
            rssAfterWarmUp = residentMiB(self);
    }
    const double rssAfterRounds = residentMiB(self);

    // Screen action -> message on the wire, each at the caller: the decline of a ringing call (603), and
    // on answered calls the answer (200 to the INVITE), the hold (the re-INVITE) and the hang-up (BYE).
    QList<double> declines, answers, holds, hangups;
    // The first received message after `pressed` whose start line begins with `line`, as a delay.
    const auto delayOf = [](const SippPeer &caller, const QString &line, double pressed, QList<double> &into) {
        for (const TracedMessage &m : readTrace(caller.messageFile()))
            if (!m.sent && m.atMs >= pressed - 1 && m.startLine.startsWith(line)) {
                into.append(m.atMs - pressed);
                return;
            }
    };
    // A call from sipp ringing at the engine; null when it does not ring.
    const auto ringingCall = [&](int *eventsBefore) -> std::unique_ptr<SippPeer> {
        auto caller = std::make_unique<SippPeer>(QStringLiteral("uac_incoming_call.xml"));
        caller->setService(kEngineUser);
        caller->setRemote(enginePort);
        *eventsBefore = int(engine.events().size());
        if (!caller->start() || engine.waitForEvent(LinphoneCallStateIncomingReceived, 10000, *eventsBefore) < 0)
            return nullptr;
        return caller;
    };
    for (int i = 0; i < qMax(20, calls / 10); ++i) {
        int before = 0;
        const std::unique_ptr<SippPeer> caller = ringingCall(&before);
        if (!caller)
            break;
        const double pressed = nowMs();
        engine.phone()->requestHangup(LinphoneReasonDeclined);
        caller->waitForFinished(15000);
        delayOf(*caller, QStringLiteral("SIP/2.0 603"), pressed, declines);
        engine.waitFor([&] { return engine.phone()->isIdle(); });
    }
    for (int i = 0; i < qMax(20, calls / 10); ++i) {
        int before = 0;
        const std::unique_ptr<SippPeer> caller = ringingCall(&before);
        if (!caller)
            break;
        const double answered = nowMs();
        engine.phone()->requestAccept();
        if (engine.waitForEvent(LinphoneCallStateStreamsRunning, 10000, before) < 0)
            break;
        // A person presses the next key a while after the screen changed; a press in the same
        // millisecond as the answer would time the stack's own media set-up instead of the key.
        spin(kReactionMs);
        const double held = nowMs();
        engine.phone()->requestHoldToggle();
        if (engine.waitForEvent(LinphoneCallStatePaused, 10000, before) < 0)
            break;
        spin(kReactionMs);
        const double hungUp = nowMs();
        engine.phone()->requestHangup(LinphoneReasonDeclined);
        caller->waitForFinished(15000);
        delayOf(*caller, QStringLiteral("SIP/2.0 200"), answered, answers);
        delayOf(*caller, QStringLiteral("INVITE "), held, holds);
        delayOf(*caller, QStringLiteral("BYE "), hungUp, hangups);
        engine.waitFor([&] { return engine.phone()->isIdle(); });
    }

    const ProgramIdle program = measureProgramIdle(server, kProgramUser, passwordOf(kProgramUser), idleMs / 1000);

    std::printf("\nEngine and linphonec side by side, %d round(s) of %d calls each, sipp straight at each phone "
                "(the engine's allocator: %s)\n\n",
                rounds, calls, qPrintable(allocatorLibrary()));
    const Percentiles ring = percentiles(ours), theirRing = percentiles(theirs);
    printRow("incoming INVITE -> 180 Ringing", ring, theirRing);
    const Percentiles decline = percentiles(declines), answer = percentiles(answers), hold = percentiles(holds),
                      hangup = percentiles(hangups);
    for (const auto &[what, figures] : {std::pair{"decline pressed -> 603 on the wire", decline},
                                        std::pair{"answer pressed -> 200 on the wire", answer},
                                        std::pair{"hold pressed -> re-INVITE on the wire", hold},
                                        std::pair{"hang-up pressed -> BYE on the wire", hangup}})
        std::printf("%-40s  engine p50 %7.2f ms p95 %7.2f ms (%d)\n", what, figures.p50, figures.p95, figures.count);
    const double actionP95 = std::max({decline.p95, answer.p95, hold.p95, hangup.p95});
    const bool actionsMeasured = decline.count > 0 && answer.count > 0 && hold.count > 0 && hangup.count > 0;
    const double idleSeconds = idleMs / 1000.0;
    const double engineIdleCpu = 100.0 * (ourIdle1.cpuSeconds - ourIdle0.cpuSeconds) / idleSeconds;
    const double linphonecIdleCpu = 100.0 * (theirIdle1.cpuSeconds - theirIdle0.cpuSeconds) / idleSeconds;
    std::printf("%-40s  engine %5.2f %% (%5.1f wake-ups/s)   linphonec %5.2f %% (%5.1f wake-ups/s)\n",
                "idle CPU of one core, signed in", engineIdleCpu,
                double(ourIdle1.switches - ourIdle0.switches) / idleSeconds, linphonecIdleCpu,
                double(theirIdle1.switches - theirIdle0.switches) / idleSeconds);
    std::printf("%-40s  program %5.2f %% (%5.1f wake-ups/s), resident %.1f MiB, %s%s\n",
                "real program idle, main screen", program.cpuPercent, program.wakeUps, program.rssMiB, program.where,
                program.measured ? "" : " (not measured)");
    std::printf("%-40s  engine %7.1f ms   linphonec %7.1f ms (process start)\n", "start -> REGISTER 200 OK",
                engineRegisteredMs, linphonec.registeredAfterMs());
    const double growth = rssAfterRounds - rssAfterWarmUp;
    const int grownOver = calls * (rounds - 1);
    std::printf("%-40s  engine %+.2f MiB over %d calls after a warm-up of %d\n", "resident memory growth",
                growth, grownOver, calls);
    std::printf("\n(The engine's idle figures include this benchmark process's own idle Qt loop; "
                "the engine's start is the core's creation, linphonec's the process start.)\n");

    auto met = [](bool yes) { return yes ? "met" : "NOT met"; };
    const double growthPer100 = grownOver > 0 ? growth * 100.0 / grownOver : 0;
    std::printf("\n| measure | goal | measured | linphonec | ratio | |\n|---|---|---|---|---|---|\n");
    std::printf("| INVITE -> 180, p50 / p95 | <= 5 / <= 8 ms, below linphonec | %.2f / %.2f ms | %.2f / %.2f ms | %.2f / %.2f | %s |\n",
                ring.p50, ring.p95, theirRing.p50, theirRing.p95, theirRing.p50 > 0 ? ring.p50 / theirRing.p50 : 0.0,
                theirRing.p95 > 0 ? ring.p95 / theirRing.p95 : 0.0,
                met(ring.p50 <= 5 && ring.p95 <= 8 && ring.p50 < theirRing.p50 && ring.p95 < theirRing.p95));
    std::printf("| screen action (decline, answer, hold, hang-up) -> SIP on the wire, worst p95 | <= 5 ms | %.2f ms | | | %s |\n",
                actionP95, met(actionsMeasured && actionP95 <= 5));
    std::printf("| idle CPU, program signed in, main screen | <= 0.3 %% and <= 1/4 of linphonec | %.2f %% (engine alone %.2f %%) | %.2f %% | %.2f | %s |\n",
                program.cpuPercent, engineIdleCpu, linphonecIdleCpu,
                linphonecIdleCpu > 0 ? program.cpuPercent / linphonecIdleCpu : 0.0,
                met(program.measured && program.cpuPercent <= 0.3 && program.cpuPercent <= linphonecIdleCpu / 4));
    std::printf("| memory growth per 100 calls after warm-up (engine) | <= 1 MiB | %+.2f MiB | | | %s |\n",
                growthPer100, met(growthPer100 <= 1.0));
    std::printf("| start -> REGISTER 200 OK | no slower than linphonec | %.1f ms | %.1f ms | %.2f | %s |\n",
                engineRegisteredMs, linphonec.registeredAfterMs(),
                linphonec.registeredAfterMs() > 0 ? engineRegisteredMs / linphonec.registeredAfterMs() : 0.0,
                met(engineRegisteredMs <= linphonec.registeredAfterMs()));
    std::printf("| idle memory (RSS), program signed in, main screen | <= 100 MiB | %.1f MiB | | | %s |\n",
                program.rssMiB, met(program.measured && program.rssMiB <= 100));
    return 0;
}
