#pragma once

#include <QString>

// The online status picker's durations as the account server takes them. Pure; safe on any thread.
namespace StatusDuration {

// Minutes as decimal text from "30分", "8時間", "1日": the first number times 1, 60 or 1440 by the
// first unit found in that order; "0" without digits or unit.
QString durationToMinutes(const QString &text);

} // namespace StatusDuration
