#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

class QNetworkReply;
class QWidget;

// Stateless helpers shared by the account-server client, the SIP engine and the screens.
// The text functions are pure and safe on any thread. screenUnderCursor, keepOnScreen(QWidget*) and
// the default device names read GUI/multimedia state and belong on the GUI thread.
class Utility {
public:
    Utility() = delete;

    // Cookie header value "name1=value1;name2=value2;" from a finished login reply's Set-Cookie
    // header (several Set-Cookie lines arrive joined by "\n"); attributes are dropped and cookies
    // after the second are ignored. A single cookie gives "name=value;". Logs
    // "[parseCookieAndCombine] failed" and returns "" when a needed ";" is missing.
    static QString parseCookieAndCombine(QNetworkReply *reply);
    static QString parseCookieAndCombine(const QString &setCookie);

    // The Japanese text shown for a server error message; unknown messages pass unchanged.
    static QString errorMessageText(const QString &message);

    // base64url (RFC 4648 section 5, padding optional) to UTF-8 text.
    static QString base64UrlDecode(const QString &text);

    // Digits only: ASCII digits stay, letters become their E.161 keypad digit, the rest is dropped.
    static QString lettersToDigits(const QString &text);

    // The user part of a SIP address given as text ("\"Name\" <sip:user@host>", "Name <sips:...>",
    // "sip:user@host;params"); "非通知設定" when it contains "anonymous" in any case; "" when none.
    // Text rather than a LinphoneAddress so that the GUI thread can call it without the SIP core.
    static QString addressUserName(const QString &address);
    // The display name ("非通知設定" when it contains "anonymous" in any case), else the user part,
    // else "不明".
    static QString addressDisplayName(const QString &address);
    // The same rules on the parts of an address already taken apart (the engine reads them from the
    // SIP core): the number shown for a user part, the text shown for a party.
    static QString shownNumber(const QString &userName);
    static QString displayText(const QString &displayName, const QString &userName);
    // A text from the far end (caller name, organization, scenario) as a call screen's line shows it:
    // at most kShownPartyChars characters, longer ones cut with "…" (a name of thousands of characters
    // would otherwise scroll for ever, or not be drawn at all).
    static constexpr int kShownPartyChars = 64;
    static QString shownPartyText(const QString &text);

    // 32 lower-case hex digits: MD5 of host name, the system's machine id and the hardware address
    // of every interface that has one, in the system's order.
    static QString machineId();

    // Geometry of the first screen holding the mouse pointer, else of the primary screen.
    static QRect screenUnderCursor();
    static QRect screenContaining(const QPoint &point, const QList<QRect> &screens, const QRect &fallback);

    // Description of the system's default audio input/output, cut before its first "(".
    static QString defaultInputDeviceName();
    static QString defaultOutputDeviceName();

    // True when the first character is printable ASCII (U+0020..U+007E); false for "".
    static bool startsWithAscii(const QString &text);

    // Katakana U+30A1..U+30F6 to hiragana (0x60 lower); everything else is copied.
    static QString katakanaToHiragana(const QString &text);

    // Moves the window inside each screen it overlaps: fully inside horizontally, at least 30 px
    // below the top and above the bottom. The size never changes.
    static void keepOnScreen(QWidget *window);
    static QRect keepOnScreen(const QRect &window, const QList<QRect> &screens);

    // Minutes as decimal text from "30分", "8時間", "1日": the first number times 1, 60 or 1440 by the
    // first unit found in that order; "0" without digits or unit.
    static QString durationToMinutes(const QString &text);
};
