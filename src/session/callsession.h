#pragma once

#include "sip/callevent.h"
#include "sip/destinationaddress.h"

#include <QDateTime>
#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QString>

class SipPhone;

// The calls as the screens know them: the current call and the consultation call of an attended
// transfer, where a transfer stands, and every command a screen may give about them. The only
// screen-side object connected to the engine's call events; the screens read its state and follow its
// signals, and none of them talks to the engine. The state is updated from each CallEvent before the
// signals go out, so a screen that reads it in a slot sees the change.
//
// GUI thread. Created at start-up by the main window with the process-wide engine (or by a test with
// one of its own); the engine outlives it.
class CallSession : public QObject {
    Q_OBJECT
public:
    struct Call {
        quint64 id = 0;        // the engine's id of the call (CallEvent::call), 0 when there is none
        int state = 0;         // LinphoneCallState
        CallEvent::Phase phase = CallEvent::Phase::Other;
        bool incoming = false;
        CallParty party;
        QDateTime startedAt;   // the first time the call ran (talking); invalid before

        bool exists() const { return id != 0; }
        bool ringing() const;  // an incoming call not yet answered
        bool held() const { return phase == CallEvent::Phase::Held; }
    };
    // Where a transfer of the current call stands.
    enum class Transfer {
        None,
        Choosing,   // 転送 pressed: the caller is being held while the user picks the target
        Consulting, // the consultation call is up (attended)
        Requested,  // the REFER went out (attended or blind): waiting for the far end's report
        Failed,     // the far end refused or reported a failure: the caller is back, the consultation stays
    };

    explicit CallSession(SipPhone *phone, QObject *parent = nullptr);

    // Takes in one of the engine's events (connected to SipPhone::signal_callEvent). A test may feed
    // events of its own to a session without an engine, to drive the screens in-process.
    void apply(const CallEvent &event);

    const Call &current() const { return m_current; }
    const Call &consultation() const { return m_consultation; }
    Transfer transfer() const { return m_transfer; }
    bool isIdle() const;
    bool isRinging() const;
    // A call is up and answered (or being placed): not idle and not ringing.
    bool inCall() const { return !isIdle() && !isRinging(); }
    bool micMuted() const;
    // The current call (or the consultation call) is held, as the engine last published it.
    bool currentHeld() const;
    bool consultationHeld() const;
    QString lastCallerNumber() const;

    // --- commands ---------------------------------------------------------------------------------
    void answer();
    // Declines the ringing call or ends the current call (the consultation call first while there is
    // one, as the in-call page's red button does).
    void hangUp();
    // Ends the call with that id, and no other: a page closing ends its own call, never one that began
    // to ring meanwhile.
    void endCall(quint64 callId);
    void toggleMute();
    void toggleHold();
    // Sends a key tone to the active call (the consultation call unless held, else the current call
    // unless held).
    void sendKeyTone(QChar key);
    // 転送 on the in-call page: holds the caller (if running) while the user chooses the target.
    void beginTransfer();
    // Back from the target picker without a transfer: the caller is resumed.
    void abandonTransfer();
    // Places the consultation call to the chosen colleague (the caller must be held).
    QFuture<void> consult(const DestinationAddress &target);
    // Hands the caller to the target without consultation; targetName names it in the confirmation.
    void blindTransfer(const DestinationAddress &target, const QString &targetName);
    // 転送 on the transfer page: joins the caller with the consultation call's party.
    void completeTransfer(const QString &targetName);
    // キャンセル on the transfer page: ends the consultation call; the caller is resumed on its release.
    void cancelConsultation();

    QFuture<DestinationAddress> createAddress(const QString &text);
    QFuture<void> dial(const QString &text, const DestinationAddress &details);
    void refreshRegisters();
    void reRegister();

Q_SIGNALS:
    // Every change of a call after the session took it in (State and Slotted events; transfer reports
    // come as the signals below).
    void callChanged(const CallEvent &event);
    void callIncoming();
    void callOutgoing();
    // The consultation call took its slot: the transfer page comes forward.
    void consultationStarted();
    // The consultation call is over; the caller has been resumed unless it is being handed over.
    void consultationEnded();
    // The held caller hung up while the consultation call is up.
    void callerLeftDuringTransfer();
    // The current call ended with no consultation call left: the call window closes.
    void currentCallReleased();
    // The far end reported the transfer as accepted (blind) or done (attended).
    void transferSucceeded(const QString &targetName);
    // The far end refused the transfer, reported its failure, or the REFER could not be sent; the
    // caller stays ours (resumed after an attended transfer).
    void transferFailed();
    void registrationChanged(int state, const QString &userId);

public:
    // The last registration state the engine reported (a LinphoneRegistrationState; 0, None, before
    // the first report).
    int registrationState() const { return m_registrationState; }

private:
    void onTransferReport(const CallEvent &event);
    void onBlindTransferResult(bool sent);
    static void take(Call &call, const CallEvent &event);

    QPointer<SipPhone> m_phone;
    Call m_current;
    Call m_consultation;
    Transfer m_transfer = Transfer::None;
    bool m_blind = false;
    QString m_targetName;
    int m_registrationState = 0;
};
