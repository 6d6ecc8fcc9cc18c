#pragma once

#include <QString>

// Text rules of the directory lists beside the kana rows (kanatable.h): which names sort as latin
// and the hiragana form a search also matches. Pure; safe on any thread.
namespace KanaText {

// Katakana U+30A1..U+30F6 to hiragana (0x60 lower); everything else is copied.
QString katakanaToHiragana(const QString &text);

// True when the first character is printable ASCII (U+0020..U+007E); false for "".
bool startsWithAscii(const QString &text);

} // namespace KanaText
