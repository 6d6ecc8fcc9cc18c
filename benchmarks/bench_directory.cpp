// Prints what the company directory costs a user at 1 000, 10 000 and 100 000 staff, over the stand-in
// account server with 0 and 20 ms added to every answer (a network's round trip). Each case runs the
// whole program (main window, engine registered at a kamailio of its own) offscreen in a child process
// of its own, so that its memory figures are its own:
//   - sign-in to a fully loaded and prepared directory (the main screen asks for it), with the
//     directory requests and the bytes the stand-in sent for them (TLS, on the wire);
//   - resident memory before (signed in, no directory) and after the load;
//   - the longest stall of the GUI thread during the load (a 1 ms timer's longest gap);
//   - during a call from sipp: 転送 to a usable picker (rows in its list) and the directory requests it
//     made, twice (the second opening after 戻る);
//   - a reload (the address book's reload link) to the new directory swapped in, and its longest stall.
// Not a test: nothing here fails on a time.
//
//   build/benchmarks/bench_directory                 every size at 0 and 20 ms
//   build/benchmarks/bench_directory 10000 20        one case
#include "callscreenbed.h"
#include "quickitems.h"
#include "residentmemory.h"
#include "sipppeer.h"
#include "standinserver.h"

#include "app/mainwindow.h"
#include "app/popupwindow.h"
#include "platform/themesource.h"
#include "session/directory.h"
#include "sip/sipphone.h"
#include "views/calls/oncallview.h"
#include "views/calls/transfereaddressview.h"
#include "views/common/addresslistmodel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QQuickItem>
#include <QTimer>
#include <cstdio>
#include <memory>

namespace {
const QString kDirectoryPath = QStringLiteral("/api/mobile/getDirectories");

// The longest gap between the ticks of a 1 ms timer on the GUI thread while it runs: how long the
// screens could not draw or take input.
class StallWatch {
public:
    StallWatch()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longestNs = qMax(m_longestNs, m_clock.nsecsElapsed());
            m_clock.restart();
        });
    }
    void start()
    {
        m_longestNs = 0;
        m_clock.start();
        m_timer.start();
    }
    double stopMs()
    {
        m_timer.stop();
        return qMax(m_longestNs, m_clock.nsecsElapsed()) / 1e6;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longestNs = 0;
};

// Bytes a process wrote (sockets and files alike; /proc/<pid>/io wchar).
qint64 bytesWritten(qint64 pid)
{
    QFile io(QStringLiteral("/proc/%1/io").arg(pid));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n')) {
        if (line.startsWith("wchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

int directoryRequests(const StandinServer &standin, int from)
{
    int count = 0;
    for (const LoggedRequest &request : standin.requests(from))
        count += request.path == kDirectoryPath;
    return count;
}

struct PickerFigures {
    double ms = -1;
    int requests = -1;
};

class Case {
public:
    Case(int size, int latencyMs) : m_size(size), m_latencyMs(latencyMs) {}

    // One line of figures, or false with the reason on stderr.
    bool run()
    {
        QString error;
        m_standin.setLatencyMs(m_latencyMs);
        if (!m_standin.startTrusted(&error))
            return fail("stand-in: " + error);
        m_standin.control(QStringLiteral("directory"), {{"count", m_size}});
        ThemeSource::setOverride(false);
        m_bed = std::make_unique<CallScreenBed>();
        if (!m_bed->start(m_standin.address()) || !m_bed->signInAt(m_standin) || !m_bed->registerSip())
            return fail(QStringLiteral("the program did not sign in or register"));
        CallScreenBed::spin(500);
        const double idleMiB = residentAfterTrimMiB();

        // Sign-in done: the main screen asks for the directory.
        Directory *directory = m_bed->window()->directory();
        const int mark = m_standin.requestCount();
        const qint64 written = bytesWritten(m_standin.processId());
        const qint64 logged = QFileInfo(m_standin.requestLogFile()).size();
        StallWatch watch;
        QElapsedTimer clock;
        clock.start();
        m_bed->window()->updateMainView();
        // The stall is watched from here: making the main screen's documents is not the directory's.
        watch.start();
        if (!CallScreenBed::waitFor([&] { return loaded(directory); }, 900000))
            return fail(QStringLiteral("the directory did not load"));
        const double loadMs = clock.nsecsElapsed() / 1e6;
        const double loadStallMs = watch.stopMs();
        CallScreenBed::spin(300);
        const int requests = directoryRequests(m_standin, mark);
        const qint64 bytes = bytesWritten(m_standin.processId()) - written
            - (QFileInfo(m_standin.requestLogFile()).size() - logged);
        const double loadedMiB = residentAfterTrimMiB();

        // 転送 during a call, twice.
        auto caller = callFromSipp();
        if (!caller)
            return fail(QStringLiteral("no call"));
        const PickerFigures first = openPicker();
        if (first.ms < 0 || !back())
            return fail(QStringLiteral("the picker did not open (first)"));
        const PickerFigures second = openPicker();
        if (second.ms < 0)
            return fail(QStringLiteral("the picker did not open (second)"));

        // A reload while the picker is open: the new directory is swapped in.
        const int reloadMark = m_standin.requestCount();
        int changes = 0;
        QObject receiver;
        QObject::connect(directory, &Directory::changed, &receiver, [&changes] { ++changes; });
        watch.start();
        clock.start();
        m_bed->window()->reloadContactsFromPage(-1, true); // as the reload link of a detail page
        if (!CallScreenBed::waitFor([&] { return changes > 0 && loaded(directory); }, 900000))
            return fail(QStringLiteral("the reload did not end"));
        const double reloadMs = clock.nsecsElapsed() / 1e6;
        const double reloadStallMs = watch.stopMs();
        const int reloadRequests = directoryRequests(m_standin, reloadMark);
        g_SipPhone->requestHangup(LinphoneReasonDeclined);
        CallScreenBed::waitFor([] { return g_SipPhone->isIdle(); });

        std::printf("RESULT %d %d %.0f %d %lld %.1f %.1f %.1f %.1f %d %.1f %d %.0f %d %.1f\n", m_size, m_latencyMs, loadMs,
                    requests, static_cast<long long>(bytes), idleMiB, loadedMiB, loadStallMs, first.ms, first.requests,
                    second.ms, second.requests, reloadMs, reloadRequests, reloadStallMs);
        std::fflush(stdout);
        return true;
    }

private:
    static bool loaded(const Directory *directory)
    {
        return directory->state() == Directory::State::Loaded && !directory->entries().isEmpty();
    }
    bool fail(const QString &why)
    {
        std::fprintf(stderr, "bench_directory %d %d: %s\n", m_size, m_latencyMs, qPrintable(why));
        return false;
    }
    PopupWindow *popup() const { return m_bed->popup(); }
    OnCallView *onCall() const { return popup()->onCallView(); }

    std::unique_ptr<SippPeer> callFromSipp()
    {
        auto caller = std::make_unique<SippPeer>(QStringLiteral("uac_incoming_call.xml"));
        caller->setService(QString::fromLatin1(CallScreenBed::kUser));
        caller->setRemote(m_bed->kamailio().port());
        caller->setTimeoutSeconds(600);
        if (!caller->start())
            return nullptr;
        if (!CallScreenBed::waitFor([this] { return popup() && popup()->isVisible() && onCall()
                                                 && onCall()->rootObject()->property("isBlinking").toBool(); }))
            return nullptr;
        if (!QuickItems::click(onCall(), QStringLiteral("answerButton")))
            return nullptr;
        if (!CallScreenBed::waitFor([this] {
                return onCall()->rootObject()->property("callStatus").toString().startsWith(QStringLiteral("通話中 "));
            }))
            return nullptr;
        return caller;
    }
    // 転送 to the picker's list showing rows; the directory requests counted once the hold settled.
    PickerFigures openPicker()
    {
        PickerFigures figures;
        const int mark = m_standin.requestCount();
        QElapsedTimer clock;
        clock.start();
        if (!QuickItems::click(onCall(), QStringLiteral("transferButton")))
            return figures;
        TransfereAddressView *picker = nullptr;
        const bool usable = CallScreenBed::waitFor(
            [&] {
                picker = popup()->transferAddressView();
                if (!picker || popup()->currentPageName() != QLatin1String("transferaddress"))
                    return false;
                QQuickItem *list = QuickItems::find(picker, QStringLiteral("listView"));
                return list && list->property("count").toInt() > 0
                    && !picker->rootObject()->property("showprogressBar").toBool();
            },
            900000);
        if (!usable)
            return figures;
        figures.ms = clock.nsecsElapsed() / 1e6;
        CallScreenBed::waitFor([] { return g_SipPhone->currentCallHoldState() == 1; });
        CallScreenBed::spin(300);
        figures.requests = directoryRequests(m_standin, mark);
        return figures;
    }
    bool back()
    {
        TransfereAddressView *picker = popup()->transferAddressView();
        return picker && QuickItems::click(picker, QStringLiteral("backButton"))
            && CallScreenBed::waitFor([this] { return popup()->currentPageName() == QLatin1String("oncall")
                                                  && g_SipPhone->currentCallHoldState() == 0; });
    }

    int m_size;
    int m_latencyMs;
    StandinServer m_standin;
    std::unique_ptr<CallScreenBed> m_bed;
};

// Runs one case in a child process and returns its RESULT fields (empty on failure).
QList<QByteArray> runChild(const QString &program, int size, int latency)
{
    QProcess child;
    child.start(program, {QString::number(size), QString::number(latency)});
    child.waitForFinished(30 * 60 * 1000);
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        if (line.startsWith("RESULT "))
            return line.mid(7).split(' ');
    }
    // The program's own output is long; its last lines say what went wrong.
    const QList<QByteArray> errors = child.readAllStandardError().split('\n');
    for (qsizetype i = qMax<qsizetype>(0, errors.size() - 15); i < errors.size(); ++i)
        std::fprintf(stderr, "  %s\n", errors.at(i).constData());
    return {};
}
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    if (argc == 3) {
        QApplication app(argc, argv);
        Case one(QByteArray(argv[1]).toInt(), QByteArray(argv[2]).toInt());
        return one.run() ? 0 : 1;
    }
    QCoreApplication app(argc, argv);
    std::printf("directory over the stand-in (page of 20); ms unless said; picker = 転送 to rows shown, "
                "during a call\n");
    std::printf("%7s %5s %9s %6s %10s %8s %8s %8s %9s %5s %9s %5s %9s %5s %8s\n", "staff", "lat", "loaded", "reqs",
                "bytes", "idleMiB", "MiB", "stall", "picker1", "reqs", "picker2", "reqs", "reload", "reqs", "stall");
    int failures = 0;
    for (const int size : {1000, 10000, 100000}) {
        for (const int latency : {0, 20}) {
            const QList<QByteArray> f = runChild(QCoreApplication::applicationFilePath(), size, latency);
            if (f.size() < 15) {
                std::printf("%7d %5d  (failed)\n", size, latency);
                ++failures;
                continue;
            }
            std::printf("%7s %5s %9s %6s %10s %8s %8s %8s %9s %5s %9s %5s %9s %5s %8s\n", f[0].constData(),
                        f[1].constData(), f[2].constData(), f[3].constData(), f[4].constData(), f[5].constData(),
                        f[6].constData(), f[7].constData(), f[8].constData(), f[9].constData(), f[10].constData(),
                        f[11].constData(), f[12].constData(), f[13].constData(), f[14].constData());
            std::fflush(stdout);
        }
    }
    return failures == 0 ? 0 : 1;
}
