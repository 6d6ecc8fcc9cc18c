#include "views/calls/customstatuslists.h"

#include "storage/settingkeys.h"

namespace {
QStringList loadList(const SettingsMap &accounts, const QString &countKey, QString (*entryKey)(int))
{
    QStringList list;
    const int count = accounts.value(countKey).toInt();
    for (int i = 0; i < count; ++i)
        list.append(accounts.value(entryKey(i)));
    return list;
}

void storeList(const QStringList &list, const QString &countKey, QString (*entryKey)(int),
               SettingsMap &accounts)
{
    accounts[countKey] = QString::number(list.size());
    for (int i = 0; i < list.size(); ++i)
        accounts[entryKey(int(i))] = list.at(i);
}
} // namespace

CustomStatusLists CustomStatusLists::load(const SettingsMap &accounts)
{
    return {loadList(accounts, SettingKeys::selfDefineNameArrayCount, SettingKeys::selfDefineNameArray),
            loadList(accounts, SettingKeys::selfDefineTimeArrayCount, SettingKeys::selfDefineTimeArray)};
}

SettingsMap CustomStatusLists::toSettings() const
{
    SettingsMap accounts;
    storeList(names, SettingKeys::selfDefineNameArrayCount, SettingKeys::selfDefineNameArray, accounts);
    storeList(times, SettingKeys::selfDefineTimeArrayCount, SettingKeys::selfDefineTimeArray, accounts);
    return accounts;
}
