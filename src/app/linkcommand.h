#pragma once

#include <QString>
#include <QStringList>

// A link handed to the running instance (a second start's arguments or a URL-open event), read into
// what it asks for. Links of the schemes sip, tel and callto dial; links of the program's own scheme
// ("vantuai", also accepted under its earlier name "redavuv") place a call with an outbound number or
// ask for the history or the contacts to be reloaded. Pure: the main window carries the command out.
struct LinkCommand {
    enum Kind { None, Dial, Call, ReloadHistory, ReloadContacts };

    Kind kind = None;
    QString number;
    QString displayName;
    QString organization;
    QString calloutNumber; // Call only: the outbound number to send

    // text: the link as received. lastUsedOutbound: the outbound number a Call link uses when it
    // names none itself.
    static LinkCommand parse(const QString &text, const QString &lastUsedOutbound);
    // Percent-decoded, read as a URL in tolerant mode and written back; empty when it is no URL.
    static QString decode(const QString &text);
    // decode(), then every "-", "/", "(" and ")" removed.
    static QString clean(const QString &text);
};
