#pragma once

#include <QString>

// How a call's far end is shown: its number and name from a SIP address given as text or already
// taken apart, and the far end's own texts cut for a call screen's line. Pure functions on their
// arguments, safe on any thread (the engine thread builds call events with them, the screens on the
// GUI thread show addresses with them).
namespace PartyText {

// The user part of a SIP address given as text ("\"Name\" <sip:user@host>", "Name <sips:...>",
// "sip:user@host;params"); "非通知設定" when it contains "anonymous" in any case; "" when none.
// Text rather than a LinphoneAddress so that the GUI thread can call it without the SIP core.
QString addressUserName(const QString &address);
// The display name ("非通知設定" when it contains "anonymous" in any case), else the user part,
// else "不明".
QString addressDisplayName(const QString &address);
// The same rules on the parts of an address already taken apart (the engine reads them from the
// SIP core): the number shown for a user part, the text shown for a party.
QString shownNumber(const QString &userName);
QString displayText(const QString &displayName, const QString &userName);
// A text from the far end (caller name, organization, scenario) as a call screen's line shows it:
// at most kShownPartyChars characters, longer ones cut with "…" (a name of thousands of characters
// would otherwise scroll for ever, or not be drawn at all).
constexpr int kShownPartyChars = 64;
QString shownPartyText(const QString &text);

} // namespace PartyText
