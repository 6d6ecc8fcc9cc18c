#pragma once

#include <QString>

#include <optional>

class SipPhone;

// Who is on the other end of the engine's current call, as plain data for the call screens: the
// remote address's user name, display name and address headers, with the PBX's "caller" header (and
// its "x-unique-id") taking precedence where it has a value.
struct CallParty {
    QString handle;        // the call's handle text, as in the call-update event's `call`
    int state = 0;         // LinphoneCallState of the call
    QString number;        // remote user name ("非通知設定" for anonymous callers)
    QString name;          // display name
    QString organization;  // "organization" header
    QString aiPhoneNumber; // "aiPhoneNumber" header: the AI number that took the call
    QString scenarioName;  // "scenarioName" header
    QString uniqueId;      // the remote "x-unique-id", empty when the far end sent none

    // GUI thread (waits for one engine turn): resolves the current call's party. The values taken from
    // the caller header are written back onto the call's remote address, and the number (and a remote
    // unique id) into its CallInfo, so that later screens read the same party. Nothing when there is no
    // current call or the engine has ended.
    static std::optional<CallParty> ofCurrentCall(SipPhone *phone);
};
