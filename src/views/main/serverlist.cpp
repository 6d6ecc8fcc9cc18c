/*
 * Converts between the deployment's built-in server text, the account settings map and lists of
 * (name, address) entries. load() falls back to parsing the built-in text whenever no stored count
 * is present, and store() writes the same keys that load() reads back.
 */
#include "views/main/serverlist.h"

#include "serviceconfig.h"
#include "storage/settingkeys.h"

namespace ServerList {

Entries parse(const QString &text)
{
    Entries entries;
    const QStringList pairs = text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &pair : pairs) {
        // SkipEmptyParts drops only truly empty pieces, so whitespace-only pairs are dropped here;
        // e.g. "A|a; ;B" gives two entries.
        if (pair.trimmed().isEmpty())
            continue;
        // Only the first '|' splits: "X|h:1|y" gives the name X and the address "h:1|y".
        const qsizetype bar = pair.indexOf(QLatin1Char('|'));
        if (bar < 0)
            entries.append({pair.trimmed(), QString()});
        else
            entries.append({pair.left(bar).trimmed(), pair.mid(bar + 1).trimmed()});
    }
    return entries;
}

Entries builtin()
{
    return parse(QString::fromUtf8(ServiceConfig::kBuiltinServers));
}

Entries load(const SettingsMap &accounts)
{
    const int count = accounts.value(SettingKeys::serverArrayCount).toInt();
    // A missing or non-numeric count reads as 0, so storing an empty list writes 0, which loads
    // back as the built-in list.
    if (count < 1)
        return builtin();
    Entries entries;
    for (int i = 0; i < count; ++i)
        entries.append({accounts.value(SettingKeys::serverNameArray(i)), accounts.value(SettingKeys::serverAddressArray(i))});
    return entries;
}

void store(const Entries &entries, SettingsMap &accounts)
{
    // Entries beyond the new count, left from an earlier longer list, stay in the map but are
    // never read, since load() stops at the count.
    accounts[SettingKeys::serverArrayCount] = QString::number(entries.size());
    for (int i = 0; i < entries.size(); ++i) {
        accounts[SettingKeys::serverNameArray(i)] = entries.at(i).name;
        accounts[SettingKeys::serverAddressArray(i)] = entries.at(i).address;
    }
}

} // namespace ServerList
