#include "sip/sipphone.h"

#include "base/apppaths.h"
#include "base/logger.h"
#include "platform/networkwatch.h"
#include "platform/sleepwatch.h"
#include "sip/deviceid.h"
#include "sip/sipphonetexts.h"
#include "sip/sipsockets.h"
#include "storage/settingkeys.h"
#include "storage/settingsstore.h"

#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <belle-sip/belle-sip.h>

using namespace SipPhoneTexts;

SipPhone *g_SipPhone = nullptr;

// The core's SIP stack, for its settings that the core does not pass on: exported by liblinphone,
// declared in its internal headers only (the Sal object is opaque here).
extern "C" void *linphone_core_get_sal(const LinphoneCore *core);
extern "C" void *sal_get_stack_impl(void *sal);

namespace {
// Set by configure() on the GUI thread before the first instance().
SettingsStore *s_settings = nullptr;
SipPhoneOptions s_options;

// How long the end of the loop lets the core send BYEs and see the calls end.
constexpr int kFinishCallsMs = 2000;
constexpr int kCallLoopWaitMs = 20;
constexpr int kSocketScanMs = 5000;
constexpr int kIdleChannelSeconds = 60;
// A blind transfer's leg is ended once the far end reports on the REFER; one that accepted it without a
// report by then has taken the caller over.
constexpr int kBlindTransferAnswerMs = 4000;

bool isEndState(LinphoneCall *call)
{
    return linphone_call_get_state(call) == LinphoneCallStateEnd;
}

int holdStateOf(const EngineSnapshot::Slot &slot)
{
    if (slot.handle == 0)
        return -1;
    if (slot.state == LinphoneCallStateStreamsRunning)
        return 0;
    if (slot.state == LinphoneCallStatePaused)
        return 1;
    return -1;
}
} // namespace

// --- creation and lifetime (GUI thread) ---------------------------------------------------------------

void SipPhone::configure(SettingsStore *settings, const SipPhoneOptions &options)
{
    s_settings = settings;
    s_options = options;
}

SipPhone *SipPhone::instance()
{
    if (!g_SipPhone) {
        writeLog(logNew);
        g_SipPhone = new SipPhone(s_settings, s_options);
        writeLog(logStart);
        g_SipPhone->start(QThread::InheritPriority);
    }
    return g_SipPhone;
}

void SipPhone::destroyInstance()
{
    delete g_SipPhone; // the destructor clears g_SipPhone
}

SipPhone::SipPhone(SettingsStore *settings, const SipPhoneOptions &options, QObject *parent)
    : QThread(parent)
    , m_settings(settings)
    , m_options(options)
    , m_callStates(m_slots, m_snapshot, m_sounds)
{
    CallEvent::registerMetaType();
    if (m_options.programDir.isEmpty())
        m_options.programDir = QDir::currentPath();
    if (m_options.dataDir.isEmpty())
        m_options.dataDir = AppPaths::dataDir();
    m_clock.start();

    // The watches live here on the GUI thread and only post the reconnect request.
    m_networkWatch = new NetworkWatch(this);
    m_followsNetwork = m_networkWatch->isWatching();
    connect(m_networkWatch, &NetworkWatch::changed, this, [this](const QStringList &gone, const QStringList &added) {
        writeLog(logNetworkChanged.arg(gone.join(QStringLiteral(", ")), added.join(QStringLiteral(", "))));
        requestReconnect();
    });
    m_sleepWatch = new SleepWatch(this);
    connect(m_sleepWatch, &SleepWatch::goingToSleep, this, [] { writeLog(logGoingToSleep); });
    connect(m_sleepWatch, &SleepWatch::wokeUp, this, [this] {
        writeLog(logWokeUp);
        requestReconnect();
    });
}

SipPhone::~SipPhone()
{
    writeLog(logDestructor);
    // No watch posts to the engine from here on.
    delete m_networkWatch;
    m_networkWatch = nullptr;
    delete m_sleepWatch;
    m_sleepWatch = nullptr;
    stopPhone();
    // The loop sets phoneRunAble to -1 and then stops and releases the core on its own thread; the
    // thread's end is the moment both have happened.
    wait();
    if (g_SipPhone == this)
        g_SipPhone = nullptr;
    writeLog(logDestructorEnd);
}

void SipPhone::stopPhone()
{
    int running = 1;
    m_phoneRunAble.compare_exchange_strong(running, 0);
    m_mailbox.wake();
}

// --- posted requests (any thread) -------------------------------------------------------------------

void SipPhone::requestReRegister()
{
    m_mailbox.postRequests([](PostedRequests &r) { r.reRegister = true; });
}

void SipPhone::requestReconnect()
{
    m_mailbox.postRequests([](PostedRequests &r) { r.reconnect = true; });
}

void SipPhone::requestAccept()
{
    m_mailbox.postRequests([](PostedRequests &r) { r.accept = true; });
}

void SipPhone::requestHoldToggle()
{
    m_mailbox.postRequests([](PostedRequests &r) { r.holdToggle = true; });
}

void SipPhone::requestHangup(int reason)
{
    if (reason == 0)
        return;
    m_mailbox.postRequests([reason](PostedRequests &r) { r.hangupReason = reason; });
}

void SipPhone::requestAttendedTransfer()
{
    m_mailbox.postRequests([](PostedRequests &r) { r.attendedTransfer = true; });
}

// --- published state (any thread) -------------------------------------------------------------------

bool SipPhone::isIdle() const
{
    const EngineSnapshot::Data data = m_snapshot.get();
    return !EngineSnapshot::inUse(data.current) && !EngineSnapshot::inUse(data.transfer);
}

bool SipPhone::isIncomingRinging() const
{
    const EngineSnapshot::Slot current = m_snapshot.get().current;
    return current.handle != 0 && current.incoming && current.state == LinphoneCallStateIncomingReceived;
}

int SipPhone::currentCallHoldState() const
{
    return holdStateOf(m_snapshot.get().current);
}

int SipPhone::transferCallHoldState() const
{
    return holdStateOf(m_snapshot.get().transfer);
}

std::optional<CallInfo> SipPhone::callInfo(quint64 callHandle)
{
    return runOnEngine([this, callHandle]() -> std::optional<CallInfo> {
        for (LinphoneCall *call : {m_slots.current(), m_slots.transfer()}) {
            if (call && CallInfo::idOf(call) == callHandle) {
                if (const CallInfo *info = CallInfo::of(call))
                    return *info;
            }
        }
        return std::nullopt;
    });
}

// --- operations run on the engine (GUI thread) -------------------------------------------------------

void SipPhone::refreshRegisters()
{
    postToEngine([this] {
        if (m_core && linphone_core_get_default_account(m_core))
            linphone_core_refresh_registers(m_core);
    });
}

bool SipPhone::debugModeOn() const
{
    if (!m_settings)
        return false;
    const SettingsMap others = m_settings->getOthers();
    return !others.isEmpty() && others.value(SettingKeys::debugModel) == QLatin1String("1");
}

void SipPhone::setCoreLog(bool atStartup)
{
    const bool debugMode = debugModeOn();
    const bool removeLogs = !debugMode && !atStartup;
    auto apply = [this, debugMode, removeLogs] {
        applyCoreLogLevel(debugMode);
        // The user has just switched debug mode off: the core log and the program log go, here on
        // the engine thread right after the core has stopped writing (plain file work, no core call).
        if (removeLogs) {
            const QDir logDir(m_options.dataDir + QStringLiteral("/logs"));
            if (logDir.exists()) {
                for (const QString &name : logDir.entryList(QDir::Files | QDir::Hidden | QDir::System))
                    QFile::remove(logDir.filePath(name));
            }
        }
    };
    if (isEngineThread())
        apply();
    else
        postToEngine(std::move(apply));
}

void SipPhone::applyCoreLogLevel(bool debugMode)
{
    assertEngineThread();
    LinphoneLoggingService *service = linphone_logging_service_get();
    if (debugMode) {
        const QString logDir = m_options.dataDir + QStringLiteral("/logs");
        linphone_logging_service_set_log_file(service, QDir::toNativeSeparators(logDir).toLocal8Bit().constData(),
                                              coreLogFile.toLatin1().constData(), size_t(coreLogMaxBytes));
        linphone_logging_service_set_log_level(service, LinphoneLogLevelDebug);
        qDebug() << (logDir + QLatin1Char('/') + coreLogFile);
    } else {
        linphone_logging_service_set_log_level(service, LinphoneLogLevelFatal);
    }
}

// --- engine thread ------------------------------------------------------------------------------------

void SipPhone::assertEngineThread() const
{
    // In every build, not only with asserts: a core used from a second thread while the loop
    // iterates corrupts it quietly (refused calls, calls that never leave the core), so the first
    // such use ends the process where it happened, and the test that caused it fails. The check is
    // one pointer comparison.
    if (Q_UNLIKELY(!isEngineThread()))
        qFatal("SipPhone: SIP core used outside the engine thread");
}

LinphoneCore *SipPhone::core() const
{
    assertEngineThread();
    return m_core;
}

CallSlots &SipPhone::callSlots()
{
    assertEngineThread();
    return m_slots;
}

QString SipPhone::chooseConfigPath() const
{
    // The core writes the account's credentials into its configuration, so the file it writes lives
    // in the private data directory, readable by the user only. The "linphonerc" beside the program
    // (shared by every user of an installed copy) is only the template of the first start.
    const QString installed = m_options.programDir + QLatin1Char('/') + configFile;
    const QString copy = m_options.dataDir + QLatin1Char('/') + configFile;
    if (!QFile::exists(copy) && QFile::exists(installed) && !QFile::copy(installed, copy))
        writeLog(logCopyFailed.arg(installed, copy));
    if (!QFile::exists(copy)) {
        // Created here, so that the core never creates it with the process's default mode.
        QFile empty(copy);
        if (!empty.open(QIODevice::WriteOnly))
            writeLog(logCopyFailed.arg(installed, copy));
    }
    if (!QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner))
        writeLog(logSetPermissionsFailed, 2);
    return copy;
}

void SipPhone::createCore()
{
    assertEngineThread();
    writeLog(QString::fromLatin1(linphone_core_get_version()));
    writeLog(logBeforeSetCoreLog);
    setCoreLog(true);
    writeLog(logAppVersion + appVersion);
    writeLog(logBeforeCoreNew);

    const QString configPath = chooseConfigPath();
    writeLog(logConfigPath.arg(configPath));

    LinphoneFactory *factory = linphone_factory_get();
    // Without its data directory the core does not start (it looks for ~/.local/share/linphone).
    linphone_factory_set_data_dir(factory, (m_options.dataDir + QLatin1Char('/')).toLocal8Bit().constData());
    // Media plugins come only from the program's own "msplugins" directory (none are shipped): the
    // system's plugin directory holds a video display plugin linked against Qt 5, which aborts this
    // Qt 6 process when loaded ("Cannot add multiple registrations for QtQml.Models"), and a video
    // codec that an audio-only phone does not need.
    linphone_factory_set_msplugins_dir(factory,
                                       (m_options.programDir + QStringLiteral("/msplugins")).toLocal8Bit().constData());
    // The core keeps the log of every call it saw in memory for as long as it runs when it has no
    // call-log database (the account server keeps the history here): a day of calls, or a storm of
    // refused INVITEs, only grew the process. No call log is kept; the setting is read only while
    // the core is created.
    LinphoneConfig *coreConfig = linphone_factory_create_config(factory, configPath.toLocal8Bit().constData());
    linphone_config_set_int(coreConfig, "misc", "history_max_size", 0);
    // The core's own network check looks at the local address every five seconds and takes a machine
    // whose only address is the loopback's for one without network. The network watch tells the core
    // at once instead (serveReconnect); read only while the core starts.
    if (m_followsNetwork)
        linphone_config_set_int(coreConfig, "sip", "auto_net_state_mon", 0);
    m_core = linphone_factory_create_core_with_config_3(factory, coreConfig, nullptr);
    linphone_config_unref(coreConfig);

    m_deviceId = DeviceId::machineId();
    linphone_core_set_user_agent(m_core, (userAgentName + QLatin1Char(' ') + identifierPrefix + m_deviceId).toLatin1().constData(),
                                 appVersion.toLatin1().constData());

    LinphoneCoreCbs *cbs = linphone_factory_create_core_cbs(factory);
    linphone_core_cbs_set_call_state_changed(cbs, &SipPhone::onCallStateChanged);
    linphone_core_cbs_set_registration_state_changed(cbs, &SipPhone::onRegistrationStateChanged);
    linphone_core_cbs_set_transfer_state_changed(cbs, &SipPhone::onTransferStateChanged);
    linphone_core_cbs_set_user_data(cbs, this);
    linphone_core_add_callbacks(m_core, cbs);
    linphone_core_cbs_unref(cbs);
    writeLog(logAfterCoreNew);

    // The program's own sounds (a test engine brings its own program directory).
    const QDir programDir(m_options.programDir);
    linphone_core_set_ringback(m_core, QDir::cleanPath(programDir.filePath(ringbackSound)).toLocal8Bit().constData());
    linphone_core_set_ring(m_core, QDir::cleanPath(programDir.filePath(ringSound)).toLocal8Bit().constData());
    m_tones = std::make_unique<CallTones>(m_core);
    linphone_core_set_inc_timeout(m_core, m_options.incomingTimeoutS);

    LinphoneTransports *transports = linphone_factory_create_transports(factory);
    linphone_transports_set_udp_port(transports, LC_SIP_TRANSPORT_RANDOM);
    linphone_transports_set_tcp_port(transports, LC_SIP_TRANSPORT_DISABLED);
    linphone_transports_set_tls_port(transports, LC_SIP_TRANSPORT_DISABLED);
    linphone_transports_set_dtls_port(transports, LC_SIP_TRANSPORT_DISABLED);
    linphone_core_set_transports(m_core, transports);
    linphone_transports_unref(transports);

    linphone_core_enable_lime_x3dh(m_core, FALSE);

    writeLog(logBeforeGetDevices);
    const SettingsMap devices = m_settings ? m_settings->getDevices() : SettingsMap();
    writeLog(logCompleteGetDevices);
    linphone_core_set_mic_gain_db(m_core, devices.value(SettingKeys::captureGain).toFloat());
    writeLog(logCompleteSetMicGain);

    linphone_core_enable_echo_cancellation(m_core, TRUE);
    linphone_core_enable_audio_adaptive_jittcomp(m_core, TRUE);
    // The factory is not cleaned here (linphone_factory_clean): it is process-wide, and cleaning it
    // would drop the data directory set above for every later core of the process.
    if (!m_options.playFile.isEmpty()) {
        linphone_core_set_use_files(m_core, TRUE);
        linphone_core_set_play_file(m_core, m_options.playFile.toLocal8Bit().constData());
    }
    // The account server keeps the call history and nothing reads the core's own databases; with
    // them, every call made this thread sync the disk several times (a slow disk stalled SIP
    // handling). The address "null" keeps the core from opening each: its main database, the call
    // log and the ZRTP cache (media encryption keys are not used: calls go unencrypted to the PBX).
    LinphoneConfig *config = linphone_core_get_config(m_core);
    linphone_config_set_string(config, "storage", "uri", "null");
    linphone_config_set_string(config, "storage", "call_logs_db_uri", "null");
    linphone_core_set_zrtp_secrets_file(m_core, ":memory:");
    // The phone has no chat. Without the main database the core's chat code dereferences its missing
    // database session for every incoming MESSAGE (a SIP MESSAGE from any host that reached the port
    // crashed the engine thread); refused here, the core answers 501 before it gets that far.
    linphone_core_disable_chat(m_core, LinphoneReasonNotImplemented);
    linphone_core_start(m_core);
    // Without its own check the core starts with the network off; the watch reports changes from now.
    if (m_followsNetwork)
        linphone_core_set_network_reachable(m_core, TRUE);
    // The SIP stack keeps a channel with a receive buffer of 64 KiB for every address and port it has
    // exchanged a datagram with, for an hour after the last datagram by default: 3 000 requests from
    // as many source ports (any host can send them) grew the engine by 53 MiB for that hour. The phone
    // talks UDP only, where an idle channel that no transaction uses holds nothing worth keeping; the
    // stack (cmake/sip-stack-patches/idle-datagram-channels.patch) closes only those after this time.
    belle_sip_stack_set_inactive_transport_timeout(
        static_cast<belle_sip_stack_t *>(sal_get_stack_impl(linphone_core_get_sal(m_core))), kIdleChannelSeconds);

    // The random port is chosen inside start.
    LinphoneTransports *used = linphone_core_get_transports_used(m_core);
    const int port = linphone_transports_get_udp_port(used);
    linphone_transports_unref(used);
    m_snapshot.update([port](EngineSnapshot::Data &data) {
        data.sipPort = port;
    });
    publishMicState();
}

void SipPhone::run()
{
    createCore();
    if (!m_core) {
        runTasks(m_mailbox.close(), false);
        m_phoneRunAble.store(-1);
        return;
    }
    writeLog(logRun);
    m_suspend = std::make_unique<SuspendDetector>();
    registerSipAccount();

    std::vector<int> sockets = SipSockets::udpSocketsOnPort(m_snapshot.get().sipPort);
    QElapsedTimer sinceSocketScan;
    sinceSocketScan.start();
    while (m_phoneRunAble.load() == 1) {
        linphone_core_iterate(m_core);
        serveRequests();
        runTasks(m_mailbox.takeTasks(), true);
        m_tones->afterTurn(); // the ringtone once the 180 is out, the end tone once no call is left
        finishBlindTransfer(false);
        if (const qint64 slept = m_suspend->check()) {
            writeLog(logClockJump.arg(slept / 1000));
            requestReconnect(); // served at the start of the next turn
        }
        retryRegistration();
        const EngineMailbox::Wake wake = m_mailbox.waitForWork(loopWaitMs(), sockets);
        // Scanned again when a socket went, and now and then in case the core replaced one and its
        // descriptor number went to something else.
        if (wake == EngineMailbox::Wake::SocketGone || sinceSocketScan.elapsed() > kSocketScanMs) {
            sockets = SipSockets::udpSocketsOnPort(m_snapshot.get().sipPort);
            sinceSocketScan.restart();
        }
    }

    writeLog(logRunEnd);
    finishCalls();
    m_phoneRunAble.store(-1);
    writeLog(logRunAbleEnded);
    destroyCore();
}

// Engine thread. The loop's longest sleep. Datagrams on the SIP sockets and posted work wake it at once;
// the sleep paces what has no such wake: media and call timers during calls, and while a REGISTER is
// under way its retransmissions and the answers of the DNS queries it may need (the resolver's socket
// is not among those the loop waits on). Otherwise only slow timers are left (the registration's
// refresh, the core's once-a-second checks), and each turn of the core costs about 0.2 ms of CPU after
// a sleep, so the loop sleeps long.
int SipPhone::loopWaitMs() const
{
    if (linphone_core_get_calls_nb(m_core) > 0
        || (m_proxyConfig && linphone_proxy_config_get_state(m_proxyConfig) == LinphoneRegistrationProgress))
        return kCallLoopWaitMs;
    // The next attempt of a failed registration is made on time, not up to one idle wait late.
    const qint64 untilRetry = m_retry.msUntilDue(nowMs());
    if (untilRetry >= 0 && untilRetry < m_options.idleWaitMs)
        return int(untilRetry);
    return m_options.idleWaitMs;
}

void SipPhone::runTasks(std::deque<EngineMailbox::Task> tasks, bool run)
{
    for (EngineMailbox::Task &task : tasks)
        task(run);
}

void SipPhone::finishCalls()
{
    for (LinphoneCall *call : {m_slots.current(), m_slots.transfer()}) {
        if (call && !isEndState(call))
            linphone_call_terminate(call);
    }
    // Let the core send the BYEs and see the calls end before the loop reports that it has ended.
    QElapsedTimer waited;
    waited.start();
    do {
        linphone_core_iterate(m_core);
        QThread::msleep(10);
    } while ((m_slots.current() || m_slots.transfer()) && waited.elapsed() < kFinishCallsMs);
}

void SipPhone::destroyCore()
{
    // Requests and tasks that arrive from now on are not served: tasks complete with their default.
    runTasks(m_mailbox.close(), false);
    std::vector<LinphoneAddress *> targets;
    const PostedRequests left = m_mailbox.takeRequests(&targets);
    if (left.blindTarget)
        targets.push_back(left.blindTarget);
    for (LinphoneAddress *address : targets)
        linphone_address_unref(address);

    if (m_proxyConfig) {
        linphone_proxy_config_unref(m_proxyConfig);
        m_proxyConfig = nullptr;
    }
    m_tones.reset();
    linphone_core_stop(m_core);
    m_slots.releaseCurrent();
    m_slots.releaseTransfer();
    m_slots.publish(m_snapshot);
    linphone_core_unref(m_core);
    m_core = nullptr;
}

QString SipPhone::sipIdentity(const QString &user, const QString &server, const QString &port, const QString &deviceId)
{
    return QStringLiteral("sip:") + user + QLatin1Char('@') + server + QLatin1Char(':') + port + QLatin1Char(';')
        + identifierPrefix + deviceId;
}

void SipPhone::registerSipAccount()
{
    assertEngineThread();
    const SettingsMap accounts = m_settings ? m_settings->getAccounts() : SettingsMap();
    const QString server = accounts.value(SettingKeys::sipServerAddr);
    const QString port = accounts.value(SettingKeys::sipPortNumber);
    const QString user = accounts.value(SettingKeys::sipAccountName);
    const QString password = accounts.value(SettingKeys::sipAccountPw);
    if (accounts.value(SettingKeys::accountLogin) != QLatin1String("true") || server.isEmpty() || port.isEmpty()
        || user.isEmpty() || password.isEmpty())
        return;

    if (m_proxyConfig)
        linphone_proxy_config_unref(m_proxyConfig);
    m_proxyConfig = linphone_core_create_proxy_config(m_core);

    LinphoneFactory *factory = linphone_factory_get();
    const QByteArray identityText = sipIdentity(user, server, port, m_deviceId).toLatin1();
    LinphoneAddress *identity = linphone_factory_create_address(factory, identityText.constData());
    if (!identity)
        return;

    LinphoneAuthInfo *auth = linphone_factory_create_auth_info(factory, linphone_address_get_username(identity),
                                                               nullptr, password.toLatin1().constData(), nullptr,
                                                               nullptr, nullptr);
    linphone_core_clear_all_auth_info(m_core);
    linphone_core_clear_proxy_config(m_core);
    linphone_core_add_auth_info(m_core, auth);
    linphone_auth_info_unref(auth);

    linphone_proxy_config_set_identity_address(m_proxyConfig, identity);
    linphone_proxy_config_set_server_addr(m_proxyConfig, (server + QLatin1Char(':') + port).toLatin1().constData());
    linphone_proxy_config_set_expires(m_proxyConfig, 60);
    linphone_proxy_config_enable_register(m_proxyConfig, TRUE);
    linphone_address_unref(identity);
    linphone_core_add_proxy_config(m_core, m_proxyConfig);
    linphone_core_set_default_proxy_config(m_core, m_proxyConfig);

    init_sound_devices();
    linphone_core_iterate(m_core);
}

void SipPhone::serveRequests()
{
    std::vector<LinphoneAddress *> replaced;
    const PostedRequests requests = m_mailbox.takeRequests(&replaced);
    for (LinphoneAddress *address : replaced)
        linphone_address_unref(address);
    if (!requests.any()) {
        if (requests.blindTarget)
            linphone_address_unref(requests.blindTarget);
        return;
    }
    if (requests.accept)
        serveAccept();
    if (requests.holdToggle)
        serveHoldToggle();
    if (requests.hangupReason != 0)
        serveHangup(requests.hangupReason);
    if (requests.attendedTransfer)
        serveAttendedTransfer();
    if (requests.blindTransfer)
        serveBlindTransfer(requests.blindTarget);
    else if (requests.blindTarget)
        linphone_address_unref(requests.blindTarget);
    if (requests.reRegister)
        serveReRegister();
    if (requests.reconnect)
        serveReconnect();
    m_slots.publish(m_snapshot);
}

void SipPhone::serveAccept()
{
    LinphoneCall *call = m_slots.current();
    if (call && linphone_call_get_dir(call) == LinphoneCallIncoming
        && linphone_call_get_state(call) == LinphoneCallStateIncomingReceived)
        linphone_call_accept(call);
}

void SipPhone::serveHoldToggle()
{
    LinphoneCall *call = m_slots.transfer() ? m_slots.transfer() : m_slots.current();
    if (!call)
        return;
    const LinphoneCallState state = linphone_call_get_state(call);
    if (state == LinphoneCallStatePaused)
        linphone_call_resume(call);
    else if (state == LinphoneCallStateStreamsRunning)
        linphone_call_pause(call);
}

void SipPhone::serveHangup(int reason)
{
    writeLog(logHangup);
    if (LinphoneCall *transfer = m_slots.transfer()) {
        writeLog(logTerminateTransferCall);
        linphone_call_terminate(transfer);
    } else if (LinphoneCall *current = m_slots.current()) {
        if (linphone_call_get_dir(current) == LinphoneCallIncoming
            && linphone_call_get_state(current) == LinphoneCallStateIncomingReceived) {
            writeLog(logDeclineCurrentCall);
            linphone_call_decline(current, LinphoneReason(reason));
        } else {
            writeLog(logTerminateCurrentCall);
            linphone_call_terminate(current);
        }
    }
}

void SipPhone::serveAttendedTransfer()
{
    LinphoneCall *current = m_slots.current();
    LinphoneCall *transfer = m_slots.transfer();
    if (current && transfer) {
        qDebug() << "current:" << CallEvent::handleText(current);
        qDebug() << "transfer:" << CallEvent::handleText(transfer);
        linphone_call_transfer_to_another(current, transfer);
    }
    m_slots.setTransferExecuted();
}

void SipPhone::serveBlindTransfer(LinphoneAddress *target)
{
    bool sent = false;
    LinphoneCall *current = m_slots.current();
    if (current && !m_slots.transfer() && target) {
        const LinphoneCallState state = linphone_call_get_state(current);
        const QString stateName = QString::fromUtf8(linphone_call_state_to_string(state));
        if (state != LinphoneCallStateStreamsRunning && state != LinphoneCallStatePaused) {
            writeLog(logBlindTransferNotRunning.arg(stateName));
        } else if (linphone_call_transfer_to(current, target) != 0) {
            // The stack builds no REFER while another request of the dialog waits for its answer (a
            // key tone the far end has not acknowledged, a re-INVITE): ending our leg now would
            // hang up on the caller without handing them over.
            writeLog(logBlindTransferNotSent.arg(stateName));
        } else {
            // Our leg ends once the far end has answered the REFER (finishBlindTransfer): a BYE sent
            // while the REFER waits for its answer is sent again by the stack when the answer comes.
            m_blindTransferCall = current;
            m_blindTransferSince.start();
            sent = true;
        }
    }
    m_slots.setTransferExecuted();
    if (target)
        linphone_address_unref(target);
    Q_EMIT signal_blindTransferResult(sent);
}

void SipPhone::finishBlindTransfer(bool answered)
{
    LinphoneCall *call = m_blindTransferCall;
    if (!call || (!answered && m_blindTransferSince.elapsed() < kBlindTransferAnswerMs))
        return;
    m_blindTransferCall = nullptr;
    if (call != m_slots.current() || isEndState(call))
        return;
    writeLog(logBlindTransfer);
    linphone_call_terminate(call);
    m_slots.publish(m_snapshot);
}

void SipPhone::hangUpCall(quint64 callHandle, int reason)
{
    postToEngine([this, callHandle, reason] {
        const bool transferLeg = m_slots.transfer() && CallInfo::idOf(m_slots.transfer()) == callHandle;
        LinphoneCall *call = transferLeg ? m_slots.transfer() : m_slots.current();
        if (!call || CallInfo::idOf(call) != callHandle || isEndState(call))
            return;
        writeLog(logHangup);
        if (linphone_call_get_dir(call) == LinphoneCallIncoming
            && linphone_call_get_state(call) == LinphoneCallStateIncomingReceived) {
            writeLog(logDeclineCurrentCall);
            linphone_call_decline(call, LinphoneReason(reason));
        } else {
            writeLog(transferLeg ? logTerminateTransferCall : logTerminateCurrentCall);
            linphone_call_terminate(call);
        }
        m_slots.publish(m_snapshot);
    });
}

void SipPhone::resumeCurrentCall()
{
    postToEngine([this] {
        LinphoneCall *call = m_slots.current();
        if (call && linphone_call_get_state(call) == LinphoneCallStatePaused) {
            linphone_call_resume(call);
            m_slots.publish(m_snapshot);
        }
    });
}

void SipPhone::serveReRegister()
{
    m_retry.reset(); // a new account starts its own schedule
    if (LinphoneProxyConfig *proxy = linphone_core_get_default_proxy_config(m_core)) {
        linphone_proxy_config_edit(proxy);
        linphone_proxy_config_enable_register(proxy, FALSE);
        linphone_proxy_config_done(proxy);
        linphone_core_remove_proxy_config(m_core, proxy);
    }
    registerSipAccount();
}

// Not the re-register above: removing the account would send an un-REGISTER first, and a call in
// progress keeps a plain pointer to the account it was placed through, which the core frees 32 s after
// the removal. Switching the core's network off and on keeps the account: the core drops its channels
// (a channel keeps the local address it was opened from), marks the account for registration and the
// calls as broken, and with the network on again sends the REGISTER from the current address in its
// next iteration; it repairs each broken call with a re-INVITE once registered.
void SipPhone::serveReconnect()
{
    m_retry.reset();
    writeLog(logReconnect);
    for (LinphoneCall *call : {m_slots.current(), m_slots.transfer()}) {
        if (call && !isEndState(call))
            writeLog(logCallKept.arg(QString::fromUtf8(linphone_call_state_to_string(linphone_call_get_state(call)))));
    }
    linphone_core_set_network_reachable(m_core, FALSE);
    linphone_core_set_network_reachable(m_core, TRUE);
    // The REGISTER goes out now, not after the loop's idle wait.
    linphone_core_iterate(m_core);
}

void SipPhone::retryRegistration()
{
    if (!m_retry.due(nowMs()))
        return;
    m_retry.taken();
    LinphoneProxyConfig *proxy = linphone_core_get_default_proxy_config(m_core);
    if (!proxy || proxy != m_proxyConfig || !linphone_proxy_config_register_enabled(proxy)
        || linphone_proxy_config_get_state(proxy) == LinphoneRegistrationProgress)
        return;
    writeLog(logRegistrationAttempt.arg(m_retry.failures() + 1));
    linphone_proxy_config_refresh_register(proxy);
    // An account whose first REGISTER never left has nothing to refresh: the network switch makes the
    // core register it from scratch (its next failure schedules the next attempt as before).
    if (linphone_proxy_config_get_state(proxy) != LinphoneRegistrationProgress) {
        linphone_core_set_network_reachable(m_core, FALSE);
        linphone_core_set_network_reachable(m_core, TRUE);
    }
}

// --- core callbacks (engine thread, inside iterate) --------------------------------------------------

SipPhone *SipPhone::ownerOf(LinphoneCore *core)
{
    return static_cast<SipPhone *>(linphone_core_cbs_get_user_data(linphone_core_get_current_callbacks(core)));
}

void SipPhone::onCallStateChanged(LinphoneCore *core, LinphoneCall *call, LinphoneCallState state, const char *message)
{
    if (SipPhone *self = ownerOf(core))
        self->sip_call_state_changed(call, state, message);
}

void SipPhone::onTransferStateChanged(LinphoneCore *core, LinphoneCall *call, LinphoneCallState state)
{
    if (SipPhone *self = ownerOf(core))
        self->transfer_state_changed(call, state);
}

void SipPhone::onRegistrationStateChanged(LinphoneCore *core, LinphoneProxyConfig *proxy, LinphoneRegistrationState state,
                                          const char *message)
{
    if (SipPhone *self = ownerOf(core)) {
        self->registration_state_changed(state, message);
        self->followRegistration(proxy, state, message);
    }
}

void SipPhone::sip_call_state_changed(LinphoneCall *call, LinphoneCallState state, const char *message)
{
    assertEngineThread();
    const CallStateHandler::Outcome outcome = m_callStates.handle(call, state, message);
    if (m_tones) // gone while the core stops (calls still end then)
        m_tones->onCallState(call, state, outcome.incomingTaken);
    if (outcome.incomingTaken)
        Q_EMIT signal_call_incoming();
    if (outcome.outgoingTaken)
        Q_EMIT signal_call_outcoming();
    if (call == m_blindTransferCall && outcome.event.ended())
        m_blindTransferCall = nullptr;
    Q_EMIT signal_callEvent(outcome.event);
}

// The far end's reports on a REFER we sent (its refusal, the NOTIFYs' sipfrag), for the call whose
// transfer it is. The core ends that call itself on a 2xx report.
void SipPhone::transfer_state_changed(LinphoneCall *call, LinphoneCallState state)
{
    assertEngineThread();
    CallEvent::Transfer report = CallEvent::Transfer::Failed;
    switch (state) {
    case LinphoneCallStateOutgoingInit:
        return; // our own REFER going out
    case LinphoneCallStateOutgoingProgress:
    case LinphoneCallStateOutgoingRinging:
    case LinphoneCallStateOutgoingEarlyMedia:
        report = CallEvent::Transfer::Trying;
        break;
    case LinphoneCallStateConnected:
    case LinphoneCallStateStreamsRunning:
        report = CallEvent::Transfer::Done;
        break;
    default:
        break;
    }
    writeLog(logTransferState.arg(QString::fromUtf8(linphone_call_state_to_string(state))));
    CallEvent event = m_callStates.describe(call, CallEvent::Kind::Transfer);
    event.state = int(state);
    event.transfer = report;
    if (call == m_blindTransferCall) {
        if (report == CallEvent::Transfer::Trying)
            finishBlindTransfer(true);
        else
            m_blindTransferCall = nullptr; // refused: the caller stays; done: the core ends the leg
    } else if (report == CallEvent::Transfer::Done && call == m_slots.current()) {
        // An attended transfer the far ends report as done: the caller's leg is ended by the core; the
        // consultation leg is ours to end unless the target already did (following the Replaces).
        LinphoneCall *consultation = m_slots.transfer();
        if (consultation && !isEndState(consultation)) {
            writeLog(logTerminateTransferCall);
            linphone_call_terminate(consultation);
        }
    }
    m_slots.publish(m_snapshot);
    Q_EMIT signal_callEvent(event);
}

// The retry schedule of the current account: reset by a success, advanced by a failure that a network
// can cure (not a refused password: the server would refuse every attempt alike).
void SipPhone::followRegistration(LinphoneProxyConfig *proxy, LinphoneRegistrationState state, const char *message)
{
    if (proxy != m_proxyConfig)
        return; // an account being removed (its un-REGISTER)
    if (state == LinphoneRegistrationOk) {
        m_retry.reset();
        return;
    }
    if (state != LinphoneRegistrationFailed || !linphone_proxy_config_register_enabled(proxy))
        return;
    const LinphoneReason reason = linphone_proxy_config_get_error(proxy);
    if (reason == LinphoneReasonForbidden || reason == LinphoneReasonUnauthorized)
        return;
    const int delayMs = m_retry.failed(nowMs());
    writeLog(logRegistrationRetry.arg(QString::fromUtf8(message ? message : ""), QString::number(delayMs / 1000)));
}

void SipPhone::registration_state_changed(LinphoneRegistrationState state, const char *message)
{
    assertEngineThread();
    if (state == LinphoneRegistrationProgress || state == LinphoneRegistrationOk || state == LinphoneRegistrationCleared
        || state == LinphoneRegistrationFailed) {
        const QString userId = m_settings ? m_settings->getAccounts().value(SettingKeys::accountName) : QString();
        Q_EMIT signal_registration_state(int(state), userId);
    }
    writeLog(logRegistrationState.arg(QString::fromUtf8(message)));
}
