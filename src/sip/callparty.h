#pragma once

#include <QString>

struct _LinphoneCall;
typedef struct _LinphoneCall LinphoneCall;
struct CallerHeader;

// Who is on the other end of a call, as plain data for the call screens: the remote address's user
// name, display name and address headers, with the PBX's "caller" header (and its "x-unique-id")
// taking precedence where it has a value.
struct CallParty {
    QString number;        // remote user name ("非通知設定" for anonymous callers)
    QString name;          // display name
    QString organization;  // "organization" header
    QString aiPhoneNumber; // "aiPhoneNumber" header: the AI number that took the call
    QString scenarioName;  // "scenarioName" header
    QString uniqueId;      // the remote "x-unique-id", empty when the far end sent none

    // Engine thread: the party of a call, read once and kept in the call's CallInfo; later calls return
    // the kept copy. `caller` is the call's caller header when the caller already parsed it (an incoming
    // call's arrival); otherwise it is read from the remote parameters here. The values taken from the
    // caller header are written back onto the call's remote address (the core's call log and any
    // later reader of the address see the same party), the number and a remote unique id into the
    // CallInfo.
    static CallParty of(LinphoneCall *call, const CallerHeader *caller = nullptr);
};
