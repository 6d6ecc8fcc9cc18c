#pragma once

#include "storage/settingsstore.h"

#include <QList>
#include <QString>

// The account servers the login screen lets the user choose from: the built-in list of the deployment
// (config/service.conf, BUILTIN_SERVERS; the first entry is the default server) until the user
// changes it, then the list stored in the account settings as server_array_count and
// server_name_array_<i> / server_address_array_<i>. Plain data, any thread.
namespace ServerList {

struct Entry {
    QString name;
    QString address;
    bool operator==(const Entry &other) const { return name == other.name && address == other.address; }
};
using Entries = QList<Entry>;

// Parses "name|address" pairs separated by ';' (blank pairs skipped; a pair without '|' is a name
// with an empty address).
Entries parse(const QString &text);
// The deployment's built-in list.
Entries builtin();
// The stored list when server_array_count is 1 or more, else the built-in list.
Entries load(const SettingsMap &accounts);
// Writes the count and every entry by index into accounts (the caller saves them).
void store(const Entries &entries, SettingsMap &accounts);

} // namespace ServerList
