#pragma once

#include "recordingsoundsink.h"
#include "sip/callevent.h"
#include "sip/sipphone.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class KamailioServer;
class Logger;
class SettingsStore;

// A SipPhone on temporary directories, for the engine tests: its own settings database, program log,
// data directory with a prepared "linphonerc" (loopback only, every call of the same caller allowed)
// and a WAV play file so that RTP flows without a sound card. Records the engine's signals and the
// popup sounds. Lives on the test thread; waits spin the event loop so queued signals arrive.
class EngineFixture : public QObject {
    Q_OBJECT
public:
    EngineFixture();
    ~EngineFixture() override;

    // The core configuration every test engine uses (loopback only, duplicate callers allowed, free
    // media ports); tests that run the whole program put it into the program's data directory.
    static QByteArray loopbackLinphonerc();

    SettingsStore &settings() { return *m_settings; }
    QString dataDir() const { return m_dir.path() + QStringLiteral("/data"); }
    QString programDir() const { return m_dir.path() + QStringLiteral("/program"); }

    // Stores a signed-in account pointing at host:port (the test's kamailio or sipp).
    void signIn(const QString &host, quint16 port, const QString &user, const QString &password,
                const QString &accountName);
    void signIn(const KamailioServer &server, const QString &user, const QString &password,
                const QString &accountName);
    // Clears `ai_account_login` (the sign-out of the program).
    void signOut();

    // The engine loop's longest sleep without calls, for the next startEngine() (default: the
    // program's).
    void setIdleWaitMs(int milliseconds) { m_idleWaitMs = milliseconds; }
    // How long an incoming call rings before the core declines it, for the next startEngine() (default:
    // the program's).
    void setIncomingTimeoutS(int seconds) { m_incomingTimeoutS = seconds; }
    // Creates and starts the engine and waits until its core listens; false when it did not start.
    bool startEngine();
    SipPhone *phone() { return m_phone.get(); }
    // Stops the engine and waits for its thread.
    void stopEngine();

    RecordingSoundSink &sounds() { return *m_sounds; }
    const QList<QPair<int, QString>> &registrations() const { return m_registrations; }
    const QList<CallEvent> &events() const { return m_events; }
    // Drops the events recorded so far (a long run's memory figures then show the engine's growth,
    // not this record's); indexes from before no longer apply.
    void forgetEvents();
    // phoneRunAble() as the engine thread saw it when it emitted each event.
    QList<int> runAbleAtEvents() const;
    int incomingSignals() const { return m_incoming; }

    // Spins the event loop until the predicate holds; false on timeout.
    bool waitFor(const std::function<bool()> &condition, int timeoutMs = 10000);
    // Waits for a call-state event (Kind::State) with this state (after `from` events); its index or -1.
    int waitForEvent(int state, int timeoutMs = 10000, int from = 0);
    // Waits for the registration state (after `from` signals); true when it came.
    bool waitForRegistration(int state, int timeoutMs = 10000, int from = 0);

    // The program log written so far.
    QString logText() const;

    // RTP packets the engine's current call has received (asked on the engine thread); -1 without a call.
    qint64 rtpPacketsReceived();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Logger> m_logger;
    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<RecordingSoundSink> m_sounds;
    std::unique_ptr<SipPhone> m_phone;
    QList<QPair<int, QString>> m_registrations;
    QList<CallEvent> m_events;
    mutable QMutex m_runAbleMutex; // the list is appended on the engine thread
    QList<int> m_runAbleAtEvents;
    int m_incoming = 0;
    int m_idleWaitMs = SipPhoneOptions{}.idleWaitMs;
    int m_incomingTimeoutS = SipPhoneOptions{}.incomingTimeoutS;
};
