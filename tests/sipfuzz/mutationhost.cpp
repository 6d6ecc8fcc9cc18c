#include "mutationhost.h"

#include "enginefixture.h"

#include "sip/callevent.h"
#include "storage/settingkeys.h"
#include "storage/settingsstore.h"

#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <belle-sip/object.h>
#include <bctoolbox/logging.h>
#include <linphone/core.h>

#include <QHash>
#include <algorithm>
#include <cstdarg>
#include <cstring>

#include <csignal>
#include <cstdio>
#include <dlfcn.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int g_signalPipe[2] = {-1, -1};

// The byte a signal sends through the pipe: what the event loop does with it.
constexpr char kQuit = 1;
constexpr char kReportHeap = 2;

void onSignal(int signal)
{
    const char byte = signal == SIGUSR1 ? kReportHeap : kQuit;
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
}

void say(const QByteArray &line)
{
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
// jemalloc's own account of the heap, in bytes: what the engine's objects hold ("allocated"), the
// pages of runs in use ("active"), the allocator's bookkeeping ("metadata"), the pages it has touched
// and not handed back ("resident", what the kernel counts of the heap). Looked up at run time, so that
// a host on another allocator (AddressSanitizer's, the C library's) reports "none".
QByteArray heapFigures()
{
    using Mallctl = int (*)(const char *, void *, size_t *, void *, size_t);
    const auto mallctl = reinterpret_cast<Mallctl>(::dlsym(RTLD_DEFAULT, "mallctl"));
    if (!mallctl)
        return "none";
    // The statistics are a snapshot taken at the last epoch: advance it first.
    uint64_t epoch = 1;
    size_t length = sizeof epoch;
    mallctl("epoch", &epoch, &length, &epoch, length);
    QByteArray figures;
    for (const char *name : kHeapFigureNames) {
        size_t value = 0;
        length = sizeof value;
        const QByteArray key = QByteArray("stats.") + name;
        if (mallctl(key.constData(), &value, &length, nullptr, 0) != 0)
            return "none";
        figures += (figures.isEmpty() ? "" : " ") + QByteArray(name) + '=' + QByteArray::number(qulonglong(value));
    }
    return figures;
}
// SIP_MUTATION_OBJECTS=1: the SIP stack's objects, counted by its leak detector (on from before the
// engine starts; it slows the engine down), by type: "objects=<n> <type>=<n> ..." (the 12 most).
QHash<QByteArray, int> *g_objectTypes = nullptr;

void countObjectLine(const char *domain, BctbxLogLevel, const char *format, va_list arguments)
{
    if (!g_objectTypes || !domain || std::strcmp(domain, "belle-sip") != 0)
        return;
    char line[256];
    std::vsnprintf(line, sizeof line, format, arguments);
    const char *paren = std::strchr(line, '(');
    if (paren && paren != line)
        ++(*g_objectTypes)[QByteArray(line, int(paren - line))];
}

QByteArray objectFigures()
{
    QHash<QByteArray, int> types;
    g_objectTypes = &types;
    bctbx_set_log_level("belle-sip", BCTBX_LOG_WARNING);
    bctbx_set_log_handler(countObjectLine);
    belle_sip_object_dump_active_objects();
    bctbx_set_log_level("belle-sip", BCTBX_LOG_ERROR);
    g_objectTypes = nullptr;
    QList<std::pair<int, QByteArray>> sorted;
    for (auto it = types.cbegin(); it != types.cend(); ++it)
        sorted.append({it.value(), it.key()});
    std::sort(sorted.begin(), sorted.end(), std::greater<>());
    QByteArray figures = "objects=" + QByteArray::number(belle_sip_object_get_object_count());
    for (qsizetype i = 0; i < std::min<qsizetype>(12, sorted.size()); ++i)
        figures += ' ' + sorted.at(i).second + '=' + QByteArray::number(sorted.at(i).first);
    return figures;
}
} // namespace

int runMutationHost(quint16 registrarPort)
{
    // A signal ends the event loop through a socket pair (the only thing a handler may do safely).
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return 1;
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
    std::signal(SIGUSR1, onSignal);
    QSocketNotifier signalNotifier(g_signalPipe[0], QSocketNotifier::Read);
    int heapReports = 0;
    const bool objectCounts = qEnvironmentVariableIntValue("SIP_MUTATION_OBJECTS") == 1;
    if (objectCounts)
        belle_sip_object_enable_leak_detector(1);
    SipPhone *phone = nullptr; // once the engine runs
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, qApp, [&heapReports, &phone, objectCounts] {
        char byte = 0;
        if (::read(g_signalPipe[0], &byte, 1) != 1 || byte == kQuit) {
            QCoreApplication::quit();
            return;
        }
        QByteArray figures = heapFigures();
        // The stack's list of objects changes with every object the engine thread makes: read it there.
        // (The log handler stays the counting one afterwards: the core's own log ends in this mode.)
        if (objectCounts && phone)
            figures += ' ' + phone->runOnEngine([] { return objectFigures(); });
        say("heap " + QByteArray::number(++heapReports) + ' ' + figures);
    });
    EngineFixture engine;
    engine.signIn(QStringLiteral("127.0.0.1"), registrarPort, QStringLiteral("1001"), QStringLiteral("pw1001"),
                  QStringLiteral("user"));
    // SIP_MUTATION_CORE_LOG=1: the core writes its log (core.log, kept in the working directory at
    // the end), for finding what led to a failure; it slows the engine down.
    const bool coreLog = qEnvironmentVariableIntValue("SIP_MUTATION_CORE_LOG") == 1;
    if (coreLog)
        engine.settings().save_others({{SettingKeys::debugModel, QStringLiteral("1")}});
    if (!engine.startEngine() || !engine.waitForRegistration(LinphoneRegistrationOk)) {
        std::fputs("the engine did not start or register\n", stderr);
        return 1;
    }
    // Hosts that mutated messages name are looked up at loopback, where nothing answers.
    phone = engine.phone();
    phone->runOnEngine([phone] {
        bctbx_list_t *servers = bctbx_list_append(nullptr, const_cast<char *>("127.0.0.1"));
        linphone_core_set_dns_servers(phone->core(), servers);
        bctbx_list_free(servers);
    });
    say("engine-port " + QByteArray::number(phone->snapshot().sipPort));

    // Every call that rings is declined at once; its caller's name is reported. The recorded events
    // are dropped as they are read, so that the host's own record does not grow over a long run.
    QTimer decline;
    QObject::connect(&decline, &QTimer::timeout, &engine, [&engine, phone] {
        for (const CallEvent &event : engine.events()) {
            if (event.kind != CallEvent::Kind::State || event.state != LinphoneCallStateIncomingReceived)
                continue;
            const std::optional<CallInfo> info = phone->callInfo(event.call);
            say("rang " + (info ? info->displayName.toUtf8() : QByteArray("?")));
        }
        engine.forgetEvents();
        if (!phone->isIdle())
            phone->requestHangup(LinphoneReasonDeclined);
    });
    decline.start(10);

    const int result = QCoreApplication::exec();
    engine.stopEngine();
    if (coreLog)
        QFile::copy(engine.dataDir() + QStringLiteral("/logs/core.log"), QStringLiteral("core-%1.log").arg(QCoreApplication::applicationPid()));
    return result;
}
