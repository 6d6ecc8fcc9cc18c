#pragma once

#include "sip/enginesnapshot.h"

struct _LinphoneCall;
typedef struct _LinphoneCall LinphoneCall;

// The engine's two call slots: the current call (incoming or outgoing main call) and the transfer call
// (the consultation call of an attended transfer), each holding one reference to its call, and the
// flag that a transfer was carried out.
//
// Thread: engine only.
class CallSlots {
public:
    CallSlots() = default;
    CallSlots(const CallSlots &) = delete;
    CallSlots &operator=(const CallSlots &) = delete;
    ~CallSlots();

    LinphoneCall *current() const { return m_current; }
    LinphoneCall *transfer() const { return m_transfer; }

    // Put a call into a slot, taking a reference. The slot must be empty.
    void takeCurrent(LinphoneCall *call);
    void takeTransfer(LinphoneCall *call);
    // Empty a slot: free the call's CallInfo and drop the reference. Emptying the transfer slot also
    // clears the transfer-executed flag.
    void releaseCurrent();
    void releaseTransfer();

    bool transferExecuted() const { return m_transferExecuted; }
    void setTransferExecuted() { m_transferExecuted = true; }

    // A call is in use when it exists and is not Idle, End or Released.
    static bool inUse(LinphoneCall *call);
    bool anyInUse() const { return inUse(m_current) || inUse(m_transfer); }

    // Copies handles and states into the snapshot others read.
    void publish(EngineSnapshot &snapshot) const;

private:
    LinphoneCall *m_current = nullptr;
    LinphoneCall *m_transfer = nullptr;
    bool m_transferExecuted = false;
};
