/*
 * Turns SIP address text into the caller name or number shown to the user. parseSipAddress splits
 * out the display name and user part. addressUserName and addressDisplayName pass those to
 * shownNumber and displayText. These replace anonymous values with the withheld text and empty
 * ones with the unknown text. shownPartyText shortens long text with an ellipsis.
 */
#include "sip/partytext.h"

#include <QUrl>

namespace {

const QString kWithheld = QStringLiteral("非通知設定");
const QString kUnknown = QStringLiteral("不明");

struct SipAddressParts {
    QString displayName;
    QString userName;
};

// Splits a SIP name-addr or addr-spec given as text. The display name is a quoted string (with
// backslash escapes) or the bare text in front of "<"; the user part is what lies between
// "sip:"/"sips:" and "@", without a password and percent-decoded.
SipAddressParts parseSipAddress(const QString &address)
{
    SipAddressParts parts;
    QString rest = address.trimmed();

    if (rest.startsWith(QLatin1Char('"'))) {
        QString name;
        qsizetype i = 1;
        // A backslash makes the next character literal, so an escaped quote does not end the name;
        // an unclosed quote takes the rest of the text.
        for (; i < rest.size() && rest.at(i) != QLatin1Char('"'); ++i) {
            if (rest.at(i) == QLatin1Char('\\') && i + 1 < rest.size())
                ++i;
            name.append(rest.at(i));
        }
        parts.displayName = name;
        rest = rest.mid(i + 1);
    }

    QString uri = rest;
    const qsizetype open = rest.indexOf(QLatin1Char('<'));
    if (open >= 0) {
        // A quoted name wins over any bare text before the angle bracket.
        if (parts.displayName.isEmpty())
            parts.displayName = rest.left(open).trimmed();
        const qsizetype close = rest.indexOf(QLatin1Char('>'), open);
        // Without a closing bracket the URI runs to the end of the text.
        uri = rest.mid(open + 1, close < 0 ? -1 : close - open - 1);
    }
    uri = uri.trimmed();

    qsizetype schemeEnd = -1;
    if (uri.startsWith(QLatin1String("sip:"), Qt::CaseInsensitive))
        schemeEnd = 4;
    else if (uri.startsWith(QLatin1String("sips:"), Qt::CaseInsensitive))
        schemeEnd = 5;
    // Other schemes, and addresses without "@", give only a display name.
    if (schemeEnd < 0)
        return parts;
    const qsizetype at = uri.indexOf(QLatin1Char('@'), schemeEnd);
    if (at < 0)
        return parts;
    QString user = uri.mid(schemeEnd, at - schemeEnd);
    // Example: "sip:100:pw@host" gives the user "100".
    const qsizetype password = user.indexOf(QLatin1Char(':'));
    if (password >= 0)
        user.truncate(password);
    parts.userName = QUrl::fromPercentEncoding(user.toUtf8());
    return parts;
}

bool isAnonymous(const QString &text)
{
    // Matches anywhere and in any case, so "Anonymous" and "anonymous.invalid" both count.
    return text.contains(QLatin1String("anonymous"), Qt::CaseInsensitive);
}

} // namespace

namespace PartyText {

QString addressUserName(const QString &address)
{
    return shownNumber(parseSipAddress(address).userName);
}

QString addressDisplayName(const QString &address)
{
    const SipAddressParts parts = parseSipAddress(address);
    return displayText(parts.displayName, parts.userName);
}

QString shownNumber(const QString &userName)
{
    return isAnonymous(userName) ? kWithheld : userName;
}

QString displayText(const QString &displayName, const QString &userName)
{
    // A display name wins over the user name, and an anonymous display name shows as withheld even
    // when a number is known.
    if (!displayName.isEmpty())
        return isAnonymous(displayName) ? kWithheld : displayName;
    if (!userName.isEmpty())
        return userName;
    return kUnknown;
}

QString shownPartyText(const QString &text)
{
    if (text.size() <= kShownPartyChars)
        return text;
    // Cut between characters, never inside a surrogate pair.
    int cut = kShownPartyChars - 1;
    // With a limit of 10, nine units are kept plus the ellipsis, or eight when the ninth is the
    // first half of a pair, so the result never exceeds the limit.
    if (text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut) + QChar(0x2026);
}

} // namespace PartyText
