#pragma once

#include "storage/settingsstore.h"

#include <QStringList>

// The status names and durations the user typed into the online status picker, kept in the account
// settings as self_define_name_array_count / self_define_name_array_<i> and
// self_define_time_array_count / self_define_time_array_<i>. Plain data, any thread.
struct CustomStatusLists {
    QStringList names;
    QStringList times;

    bool operator==(const CustomStatusLists &other) const
    {
        return names == other.names && times == other.times;
    }

    // The stored lists (a missing or non-numeric count reads as none).
    static CustomStatusLists load(const SettingsMap &accounts);
    // The keys of both lists: the counts as decimal text, then every entry by index.
    SettingsMap toSettings() const;
};
