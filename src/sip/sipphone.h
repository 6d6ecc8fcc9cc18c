#pragma once

#include "sip/callinfo.h"
#include "sip/callslots.h"
#include "sip/callsoundsink.h"
#include "sip/callstatehandler.h"
#include "sip/calltones.h"
#include "sip/callevent.h"
#include "sip/destinationaddress.h"
#include "sip/enginemailbox.h"
#include "sip/enginesnapshot.h"
#include "sip/guitarget.h"
#include "sip/registrationretry.h"
#include "sip/sipphoneoptions.h"
#include "sip/suspenddetector.h"

#include <QElapsedTimer>
#include <QFuture>
#include <QMap>
#include <QPointer>
#include <QPromise>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

#include <linphone/core.h>

class NetworkWatch;
class SettingsStore;
class SleepWatch;

// The telephone engine: one QThread that owns the liblinphone core, registers the user's SIP account
// and runs the core's iteration loop.
//
// Threads. Every liblinphone call happens on the engine thread (the core is not safe to use from a
// second thread while it iterates). The core is created at the start of run() and destroyed at its
// end. Other threads talk to the engine in three ways:
//   - posted requests (request*()): one-shot flags the loop serves within one turn, in the order
//     accept, hold toggle, hang-up, attended transfer, blind transfer, re-register, reconnect;
//   - tasks (runOnEngineAsync / postToEngine): work the loop runs after the requests; the result comes
//     back as a QFuture whose continuation (QFuture::then with a context object) runs on the GUI
//     thread, so no screen ever waits for the core. Posting either wakes the loop at once, as does a
//     datagram on the core's SIP sockets; otherwise the loop turns every 20 ms during calls and while
//     a REGISTER is under way, and every SipPhoneOptions::idleWaitMs else;
//   - the published snapshot (snapshot(), isIdle(), ...): call slots and states, read without the core.
// The engine reports through queued signals (one typed CallEvent per change of a call), and reaches the
// popup window's sound player through GuiTarget (queued calls, in order). An incoming call's ringtone starts after
// the core's turn, once the 180 Ringing is out (CallTones).
//
// Staying reachable. The engine follows the machine's network (NetworkWatch: an interface down or up,
// an address or a route changed) and its sleep (SleepWatch: the login manager's wake-up; and, on the
// engine thread, a jump of the clocks that shows a suspension, SuspendDetector). Each posts the
// reconnect request: the loop switches the core's network off and on (its transports are made anew from
// the current addresses, the account registers again at once with the current contact, a call in
// progress is kept and repaired by the core once registered). A registration that fails is tried again
// after 1, 2, 4 ... 30 s (RegistrationRetry) until it succeeds. Where the network cannot be watched the
// core keeps its own five-second check of the local address instead.
//
// Lifetime. Constructed on the GUI thread, started at once; the loop runs while phoneRunAble() is 1.
// stopPhone() (or destruction) ends it: the loop terminates any call, lets the core send the BYEs,
// sets phoneRunAble() to -1, then stops and releases the core; the destructor waits for the thread.
class SipPhone : public QThread {
    Q_OBJECT
public:
    // GUI thread, before instance(): the settings store the engine reads (not owned) and its options.
    static void configure(SettingsStore *settings, const SipPhoneOptions &options = {});
    // GUI thread: the process-wide engine (g_SipPhone), created and started on first use.
    static SipPhone *instance();
    // GUI thread: deletes the process-wide engine (the main window's destructor).
    static void destroyInstance();

    // GUI thread. A test may run its own engine; the core's callbacks reach the engine that owns it.
    explicit SipPhone(SettingsStore *settings, const SipPhoneOptions &options = {}, QObject *parent = nullptr);
    ~SipPhone() override;

    // --- any thread -------------------------------------------------------------------------------
    // 1 = loop runs; 0 = stop requested; -1 = loop has ended (calls terminated).
    int phoneRunAble() const { return m_phoneRunAble.load(); }
    // If the loop runs, asks it to end.
    void stopPhone();

    void requestReRegister();
    // The network or the machine's sleep changed: the core resets its transports and registers again
    // at once (served in the loop's next turn).
    void requestReconnect();
    void requestAccept();
    void requestHoldToggle();
    // reason: a LinphoneReason (the screens pass 3, Declined); 0 is ignored.
    void requestHangup(int reason);
    void requestAttendedTransfer();
    // The engine builds the SIP address from the plain-data target before it posts the request; a null
    // or unparsable target makes the served request transfer nothing (the transfer flag is still set).
    // The served request answers with signal_blindTransferResult; when the REFER went out, our leg is
    // ended once the far end has answered it (a transfer report, or kBlindTransferAnswerMs without a
    // refusal), so that the leg ends with one BYE; a refusal keeps the call.
    void requestBlindTransfer(const DestinationAddress &target);
    // Ends the call whose handle is given if it is still in a slot: declined with `reason` while it
    // rings, terminated otherwise. A call that took a slot later is never touched.
    void hangUpCall(quintptr call, int reason);
    // Resumes the current call if it is held (nothing otherwise): back to the caller after a
    // consultation.
    void resumeCurrentCall();

    EngineSnapshot::Data snapshot() const { return m_snapshot.get(); }
    bool isIdle() const;
    bool isIncomingRinging() const;
    int currentCallHoldState() const;  // -1 none/other, 0 StreamsRunning, 1 Paused
    int transferCallHoldState() const;
    // The core's microphone is disabled. Read from the snapshot, not the core: the screens ask while
    // they redraw and must not wait for an engine turn; the engine publishes the state whenever it
    // changes it (at start and in toggleMic), and nothing else touches the microphone.
    bool isMicMuted() const { return m_snapshot.get().micMuted; }
    QString lastCallerNumber() const { return m_snapshot.get().lastCallerNumber; }
    // A copy of the CallInfo of the call in a slot whose handle (as in CallEvent::call) is given; empty
    // when no slot holds such a call. Waits for the engine (tests).
    std::optional<CallInfo> callInfo(quintptr callHandle);

    // Where the popup window's call sounds and the transfer-page switch go; null to drop them. The
    // objects live on the GUI thread.
    void setCallSoundSink(CallSoundSink *sink) { m_sounds.set(sink); }

    // --- GUI thread (run on the engine; never waits for it) --------------------------------------------
    // Asks the core to refresh every registration now (nothing when there is no default account).
    void refreshRegisters();
    // Configures the core's log from the debug switch (`debugModel` "1": "core.log" in the log
    // directory, 30 MiB, level debug; otherwise fatal only). When not at start-up and the switch is
    // off, the files directly inside the log directory are deleted once the core has stopped writing.
    void setCoreLog(bool atStartup);

    // Call control (sipphone_callcontrol.cpp). Each runs its SIP work as an engine task.
    // The destination for `text` with the default account's normalisation (phone numbers normalised,
    // the account's domain added); a null address when the text is empty or no address results.
    QFuture<DestinationAddress> createAddress(const QString &text);
    // Places a main call to `address`, or the consultation call of an attended transfer when the
    // current call is held; a null address is ignored. The future finishes once the call (if any) is
    // in its slot.
    QFuture<void> inviteAddressWithParams(const DestinationAddress &address);
    // Dials `text` in one engine task: builds its destination as createAddress does and, when one
    // results, places the call with the screen's `details` (a non-empty display name replaces the
    // built one; headers are added; details.uri is ignored).
    QFuture<void> dial(const QString &text, const DestinationAddress &details);
    // Enables the microphone if disabled, disables it if enabled (all calls). The future finishes once
    // isMicMuted() tells the new state.
    QFuture<void> toggleMic();
    // Sends one key tone ("0"-"9", "*", "#"; anything else is ignored) to the consultation call if it
    // exists and is not held, else to the current call if it is not held, else nowhere.
    void sendDtmf(QChar key);

    // Audio devices (sipphone_devices.cpp).
    // Rescans the core's sound devices: "playback" -> play-capable names, "capture" -> record-capable
    // names, in the core's order, pseudo-devices skipped.
    QFuture<QMap<QString, QStringList>> getAudioDevices();
    // Applies the stored device choice and microphone gain to the core (nothing when no device
    // settings are stored). Any thread: runs directly on the engine thread, else queues it (tasks run
    // in posting order, so a later task sees the devices applied).
    void init_sound_devices();

    // --- any thread ---------------------------------------------------------------------------------
    // Queues f for the engine thread; the future carries its result (a default value when the loop has
    // ended before running it). Continue on the GUI thread with future.then(contextObject, ...): the
    // continuation is dropped when the context object is gone.
    template <class F>
    QFuture<std::invoke_result_t<F>> runOnEngineAsync(F f);
    // Runs f on the engine thread and waits for its result; runs it directly on the engine thread.
    // For tests and tools only: a screen must not wait for the engine (runOnEngineAsync). Never call it
    // while holding something the engine thread waits for.
    template <class F>
    std::invoke_result_t<F> runOnEngine(F f);
    // Queues f for the engine thread without a result; dropped when the loop has ended.
    template <class F>
    void postToEngine(F f);
    bool isEngineThread() const { return QThread::currentThread() == this; }
    // Any thread (used by engine tasks): runs f on the GUI thread, where this object lives, unless
    // receiver (a GUI-thread object) is gone by then. The receiver is looked at there only, never from
    // the engine thread while the GUI thread may be deleting it.
    template <class F>
    void postToGui(const QPointer<QObject> &receiver, F f);

    // --- engine thread ------------------------------------------------------------------------------
    // Builds and registers the account from the settings; nothing when signed out or incomplete.
    void registerSipAccount();
    LinphoneCore *core() const;
    CallSlots &callSlots();
    // The identity registered for an account: "sip:" + user + "@" + server + ":" + port + ";" +
    // "Identifier:" + the device identifier.
    static QString sipIdentity(const QString &user, const QString &server, const QString &port,
                               const QString &deviceId);

Q_SIGNALS:
    void signal_registration_state(int state, QString userId);
    void signal_call_incoming();
    void signal_call_outcoming();
    // Every change of every call, and the far end's reports on a transfer (engine thread, queued).
    void signal_callEvent(CallEvent event);
    // Emitted on the engine thread (queued to GUI receivers) once a blind-transfer request was served:
    // sent = the REFER went out (its outcome follows as a Transfer event); otherwise the call stays as
    // it was.
    void signal_blindTransferResult(bool sent);

protected:
    void run() override;

private:
    static void onCallStateChanged(LinphoneCore *core, LinphoneCall *call, LinphoneCallState state,
                                   const char *message);
    static void onTransferStateChanged(LinphoneCore *core, LinphoneCall *call, LinphoneCallState state);
    static void onRegistrationStateChanged(LinphoneCore *core, LinphoneProxyConfig *proxy,
                                           LinphoneRegistrationState state, const char *message);
    static SipPhone *ownerOf(LinphoneCore *core);

    void createCore();
    QString chooseConfigPath() const;
    void applyCoreLogLevel(bool debugMode);
    void destroyCore();
    void finishCalls();
    void sip_call_state_changed(LinphoneCall *call, LinphoneCallState state, const char *message);
    void registration_state_changed(LinphoneRegistrationState state, const char *message);
    void followRegistration(LinphoneProxyConfig *proxy, LinphoneRegistrationState state, const char *message);
    void transfer_state_changed(LinphoneCall *call, LinphoneCallState state);
    // Ends the leg of a blind transfer once the far end has answered the REFER, or has been silent
    // for kBlindTransferAnswerMs (called every turn).
    void finishBlindTransfer(bool answered);

    void serveRequests();
    void serveAccept();
    void serveHoldToggle();
    void serveHangup(int reason);
    void serveAttendedTransfer();
    void serveBlindTransfer(LinphoneAddress *target);
    void serveReRegister();
    void serveReconnect();
    // A failed registration's next attempt when its time has come (called every turn).
    void retryRegistration();
    // Milliseconds on the monotonic clock the retry schedule runs on.
    qint64 nowMs() const { return m_clock.elapsed(); }
    // Engine thread: the parts of the call-control and device operations that use the core.
    DestinationAddress engineCreateAddress(const QString &text);
    void engineInvite(const DestinationAddress &address, const QString &accountName);
    // GUI thread: the account name that prefixes the unique id of a new main call.
    QString uniqueIdAccountName() const;
    void engineSendDtmf(char key);
    void publishMicState();
    int loopWaitMs() const;
    void runTasks(std::deque<EngineMailbox::Task> tasks, bool run);
    // Ends the process (qFatal) when called on another thread than the engine's.
    void assertEngineThread() const;
    bool debugModeOn() const;

    SettingsStore *m_settings;
    SipPhoneOptions m_options;
    QString m_deviceId;

    // Engine thread only.
    LinphoneCore *m_core = nullptr;
    LinphoneProxyConfig *m_proxyConfig = nullptr; // one reference: the account of the last registration
    CallSlots m_slots;
    CallStateHandler m_callStates;
    std::unique_ptr<CallTones> m_tones; // from the core's creation to its end
    // The call handed over by a blind transfer whose REFER waits for the far end's answer; null else.
    LinphoneCall *m_blindTransferCall = nullptr;
    QElapsedTimer m_blindTransferSince;

    RegistrationRetry m_retry;
    std::unique_ptr<SuspendDetector> m_suspend; // created on the engine thread
    QElapsedTimer m_clock;

    // GUI thread: the watches that post the reconnect request. m_followsNetwork is set before the thread
    // starts and only read afterwards: the core's own network check is off when the watch runs.
    NetworkWatch *m_networkWatch = nullptr;
    SleepWatch *m_sleepWatch = nullptr;
    bool m_followsNetwork = false;

    std::atomic<int> m_phoneRunAble{1};
    EngineMailbox m_mailbox;
    EngineSnapshot m_snapshot;
    GuiTarget<CallSoundSink> m_sounds;
};

// The process-wide engine; set by SipPhone::instance(), cleared when that engine is destroyed.
extern SipPhone *g_SipPhone;

template <class F>
QFuture<std::invoke_result_t<F>> SipPhone::runOnEngineAsync(F f)
{
    using T = std::invoke_result_t<F>;
    // QPromise cannot be copied, the mailbox's task must be.
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> result = promise->future();
    promise->start();
    m_mailbox.postTask([promise, f = std::move(f)](bool run) mutable {
        if constexpr (std::is_void_v<T>) {
            if (run)
                f();
        } else {
            promise->addResult(run ? f() : T{});
        }
        promise->finish();
    });
    return result;
}

template <class F>
std::invoke_result_t<F> SipPhone::runOnEngine(F f)
{
    if (isEngineThread())
        return f();
    QFuture<std::invoke_result_t<F>> result = runOnEngineAsync(std::move(f));
    if constexpr (std::is_void_v<std::invoke_result_t<F>>)
        result.waitForFinished();
    else
        return result.result();
}

template <class F>
void SipPhone::postToEngine(F f)
{
    m_mailbox.postTask([f = std::move(f)](bool run) mutable {
        if (run)
            f();
    });
}

template <class F>
void SipPhone::postToGui(const QPointer<QObject> &receiver, F f)
{
    QMetaObject::invokeMethod(
        this,
        [receiver, f = std::move(f)]() mutable {
            if (receiver)
                f();
        },
        Qt::QueuedConnection);
}
