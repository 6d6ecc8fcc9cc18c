#pragma once

#include <QFuture>
#include <QString>

#include <functional>
#include <optional>

class QObject;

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

    // GUI thread: resolves the current call's party in an engine task (continue with then()). The
    // values taken from the caller header are written back onto the call's remote address, and the
    // number (and a remote unique id) into its CallInfo, so that later screens read the same party.
    // Nothing when there is no current call or the engine has ended.
    static QFuture<std::optional<CallParty>> ofCurrentCall(SipPhone *phone);
    // GUI thread, without waiting: the same for the transfer call (the consultation call of an
    // attended transfer), handed to `done` on the GUI thread after the engine's next turn; nothing when
    // there is no transfer call by then. Dropped when context (a GUI-thread object) is gone by then.
    static void ofTransferCall(SipPhone *phone, QObject *context, std::function<void(std::optional<CallParty>)> done);
};
