/*
 * Turns a received link into a LinkCommand. The text is percent-decoded and written back as a URL,
 * separator characters are dropped, and the result is split on colons into positional fields. What
 * each field means depends on the scheme name found. A text that is no URL becomes empty at the
 * decoding step, so parse() then returns a None command.
 */
#include "app/linkcommand.h"

#include <QRegularExpression>
#include <QUrl>

namespace {
QString item(const QStringList &items, int index)
{
    // Past the end gives an empty string, so a short link leaves its later fields empty instead of
    // failing; callers pass only non-negative indexes.
    return index < items.size() ? items.at(index) : QString();
}
} // namespace

QString LinkCommand::decode(const QString &text)
{
    // Escapes are undone before the URL parse, so escaped colons and separators are seen as the
    // real characters.
    const QString decoded = QUrl::fromPercentEncoding(text.toUtf8());
    const QUrl url(decoded, QUrl::TolerantMode);
    return url.isValid() ? url.toString() : QString();
}

QString LinkCommand::clean(const QString &text)
{
    static const QRegularExpression separators(QStringLiteral("[-/()]"));
    return decode(text).remove(separators);
}

LinkCommand LinkCommand::parse(const QString &text, const QString &lastUsedOutbound)
{
    const QString cleaned = clean(text);
    const QStringList items = cleaned.split(QLatin1Char(':'));
    LinkCommand command;
    // Substring tests over the whole text, first match wins: a program link whose name contains
    // "tel" is read as a dial link, as it always has been.
    if (cleaned.contains(QLatin1String("sip")) || cleaned.contains(QLatin1String("tel")) ||
        cleaned.contains(QLatin1String("callto"))) {
        command.kind = Dial;
        command.number = item(items, 1);
        command.displayName = item(items, 2);
        command.organization = item(items, 3);
        return command;
    }
    // Neither program scheme name anywhere in the text: the command stays None.
    if (!cleaned.contains(QLatin1String("vantuai")) && !cleaned.contains(QLatin1String("redavuv")))
        return command;
    const QString name = item(items, 1);
    if (name == QLatin1String("call")) {
        command.kind = Call;
        command.number = item(items, 2);
        command.displayName = item(items, 3);
        command.organization = item(items, 4);
        const QString callout = item(items, 5);
        // A Call link with only four fields, or an empty fifth, falls back to the outbound number
        // passed in.
        command.calloutNumber = callout.isEmpty() ? lastUsedOutbound : callout;
    } else if (name == QLatin1String("reload_history")) {
        command.kind = ReloadHistory;
    } else if (name == QLatin1String("reload_contacts")) {
        command.kind = ReloadContacts;
    }
    return command;
}
