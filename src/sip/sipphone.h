#pragma once

#include "sip/callinfo.h"
#include "sip/callslots.h"
#include "sip/callsoundsink.h"
#include "sip/callstatehandler.h"
#include "sip/callupdateevent.h"
#include "sip/destinationaddress.h"
#include "sip/enginemailbox.h"
#include "sip/enginesnapshot.h"
#include "sip/guitarget.h"
#include "sip/sipphoneoptions.h"
#include "sip/transferpagehost.h"

#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <functional>
#include <future>
#include <optional>
#include <type_traits>

#include <linphone/core.h>

class SettingsStore;

// The telephone engine: one QThread that owns the liblinphone core, registers the user's SIP account
// and runs the core's iteration loop.
//
// Threads. Every liblinphone call happens on the engine thread (the core is not safe to use from a
// second thread while it iterates). The core is created at the start of run() and destroyed at its
// end. Other threads talk to the engine in three ways:
//   - posted requests (request*()): one-shot flags the loop serves within one turn, in the order
//     accept, hold toggle, hang-up, attended transfer, blind transfer, re-register;
//   - tasks (runOnEngine / postToEngine): work the loop runs after the requests; runOnEngine waits for
//     the result. Posting either wakes the loop at once, as does a datagram on the core's SIP
//     sockets; otherwise the loop turns every 20 ms during calls and SipPhoneOptions::idleWaitMs
//     without;
//   - the published snapshot (snapshot(), isIdle(), ...): call slots and states, read without the core.
// The engine reports through queued signals, and reaches the popup window's sound player and the
// transfer page through GuiTarget (queued calls, in order).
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

    // Set by the in-call screen when it holds the call to start a transfer, cleared by the transfer
    // screens. GUI thread only.
    bool transferProcessing = false;

    // --- any thread -------------------------------------------------------------------------------
    // 1 = loop runs; 0 = stop requested; -1 = loop has ended (calls terminated).
    int phoneRunAble() const { return m_phoneRunAble.load(); }
    // If the loop runs, asks it to end.
    void stopPhone();

    void requestReRegister();
    void requestAccept();
    void requestHoldToggle();
    // reason: a LinphoneReason (the screens pass 3, Declined); 0 is ignored.
    void requestHangup(int reason);
    void requestAttendedTransfer();
    // The engine builds the SIP address from the plain-data target before it posts the request; a null
    // or unparsable target makes the served request transfer nothing (the transfer flag is still set).
    void requestBlindTransfer(const DestinationAddress &target);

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
    // A copy of the CallInfo of the call in a slot whose handle text (as in the event's `call` key) is
    // given; empty when no slot holds such a call.
    std::optional<CallInfo> callInfo(const QString &callHandle);

    // Where the popup window's call sounds and the transfer-page switch go; null to drop them. The
    // objects live on the GUI thread.
    void setCallSoundSink(CallSoundSink *sink) { m_sounds.set(sink); }
    void setTransferPageHost(TransferPageHost *host) { m_transferPage.set(host); }

    // --- GUI thread (run on the engine, waiting for it where there is a result) ---------------------
    // Asks the core to refresh every registration now.
    void refreshRegisters();
    // The core's default account, or null when there is no core. The handle may be used only inside
    // engine tasks.
    LinphoneAccount *defaultAccount();
    // Configures the core's log from the debug switch (`debugModel` "1": "core.log" in the log
    // directory, 30 MiB, level debug; otherwise fatal only). When not at start-up and the switch is
    // off, the files directly inside the log directory are deleted.
    void setCoreLog(bool atStartup);

    // Call control (sipphone_callcontrol.cpp). Each runs its SIP work as an engine task.
    // The destination for `text` with the default account's normalisation (phone numbers normalised,
    // the account's domain added); a null address when the text is empty or no address results.
    // Waits for the engine.
    DestinationAddress createAddress(const QString &text);
    // Places a main call to `address`, or the consultation call of an attended transfer when the
    // current call is held; a null address is ignored. Waits for the engine, so the call (if any) is in
    // its slot when this returns.
    void inviteAddressWithParams(const DestinationAddress &address);
    // The same two without waiting (GUI thread): the destination is built on the engine and handed to
    // `done` on the GUI thread (dropped when context, a GUI-thread object, is gone by then or the
    // engine has ended); the call is placed at the engine's next turn.
    void createAddressAsync(const QString &text, QObject *context, std::function<void(DestinationAddress)> done);
    void postInviteAddressWithParams(const DestinationAddress &address);
    // Enables the microphone if disabled, disables it if enabled (all calls). Waits for the engine, so
    // isMicMuted() tells the new state when this returns.
    void toggleMic();
    // Sends one key tone ("0"-"9", "*", "#"; anything else is ignored) to the consultation call if it
    // exists and is not held, else to the current call if it is not held, else nowhere. Does not wait.
    void sendDtmf(QChar key);

    // Audio devices (sipphone_devices.cpp).
    // Rescans the core's sound devices: "playback" -> play-capable names, "capture" -> record-capable
    // names, in the core's order, pseudo-devices skipped. Waits for the engine.
    QMap<QString, QStringList> getAudioDevices();
    // Applies the stored device choice and microphone gain to the core (nothing when no device
    // settings are stored). Any thread: runs directly on the engine thread, else waits for it.
    void init_sound_devices();

    // Runs f on the engine thread and returns its result; runs it directly on the engine thread.
    // When the loop has ended (or ends before running it), f is not run and a default value returns.
    // The engine must be started. Never call it while holding something the engine thread waits for.
    template <class F>
    std::invoke_result_t<F> runOnEngine(F f);
    // Queues f for the engine thread without waiting; dropped when the loop has ended.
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
    void signal_LinphoneCallUpdate(QMap<QString, QString> event);

protected:
    void run() override;

private:
    static void onCallStateChanged(LinphoneCore *core, LinphoneCall *call, LinphoneCallState state,
                                   const char *message);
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

    void serveRequests();
    void serveAccept();
    void serveHoldToggle();
    void serveHangup(int reason);
    void serveAttendedTransfer();
    void serveBlindTransfer(LinphoneAddress *target);
    void serveReRegister();
    // Engine thread: the parts of the call-control and device operations that use the core.
    DestinationAddress engineCreateAddress(const QString &text);
    void engineInvite(const DestinationAddress &address, const QString &accountName);
    // GUI thread: the account name that prefixes the unique id of a new main call.
    QString uniqueIdAccountName() const;
    void engineSendDtmf(char key);
    void publishMicState();
    void runTasks(std::deque<EngineMailbox::Task> tasks, bool run);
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

    std::atomic<int> m_phoneRunAble{1};
    EngineMailbox m_mailbox;
    EngineSnapshot m_snapshot;
    GuiTarget<CallSoundSink> m_sounds;
    GuiTarget<TransferPageHost> m_transferPage;
};

// The process-wide engine; set by SipPhone::instance(), cleared when that engine is destroyed.
extern SipPhone *g_SipPhone;

template <class F>
std::invoke_result_t<F> SipPhone::runOnEngine(F f)
{
    using T = std::invoke_result_t<F>;
    if (isEngineThread())
        return f();
    auto promise = std::make_shared<std::promise<T>>();
    std::future<T> result = promise->get_future();
    m_mailbox.postTask([promise, f = std::move(f)](bool run) mutable {
        if constexpr (std::is_void_v<T>) {
            if (run)
                f();
            promise->set_value();
        } else {
            promise->set_value(run ? f() : T{});
        }
    });
    return result.get();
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
