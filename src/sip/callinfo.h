#pragma once

#include "sip/callparty.h"

#include <QString>
#include <QtGlobal>

#include <optional>

struct _LinphoneCall;
typedef struct _LinphoneCall LinphoneCall;

// The engine's record of one call, attached to the call as its user data.
//
// Thread: engine only. The record is created the first time the call-state callback (or placing a
// call) sees the call and freed when the call leaves its slot; a record attached to a call that was
// never in a slot (a call declined as busy) or attached again after it left its slot is freed when the
// core reports the call Released. Other threads get copies through SipPhone::callInfo().
struct CallInfo {
    // The call's id within the process (1, 2, ...; never reused, unlike the core's handle addresses):
    // what CallEvent::call, the published slots and SipPhone::hangUpCall name a call by.
    const quint64 id = nextId();
    QString displayName;      // caller name, or "不明"
    QString callerNumber;     // remote user name, or "非通知設定"
    QString alertInfoNumber;  // digits of "info=" in the alert-info header
    QString callIdentifier;   // the PBX's BB-Callid, else the SIP Call-ID
    bool monitor = false;     // the caller's display text is exactly "MONITOR"
    QString number;           // the remote number (incoming: caller number; outgoing: destination user)
    QString shownNumber;      // the remote user name as the in-call screen derives it
    QString uniqueId;         // the call's "x-unique-id"
    std::optional<CallParty> party; // read once (CallParty::of), repeated in every event of the call

    // The record attached to the call, or null.
    static CallInfo *of(LinphoneCall *call);
    // The attached record, attaching a new empty one first when there is none.
    static CallInfo *ensure(LinphoneCall *call);
    // Frees the attached record, if any, and detaches it.
    static void release(LinphoneCall *call);
    // The id of the call's record, attaching one first when there is none.
    static quint64 idOf(LinphoneCall *call) { return call ? ensure(call)->id : 0; }

private:
    static quint64 nextId();
};
