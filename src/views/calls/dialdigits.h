#pragma once

#include <QString>

// The number the dialer takes from pasted text. Pure; safe on any thread.
namespace DialDigits {

// Digits only: ASCII digits stay, letters become their E.161 keypad digit, the rest is dropped.
QString lettersToDigits(const QString &text);

} // namespace DialDigits
