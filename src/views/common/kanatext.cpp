/*
 * Converts katakana readings to hiragana and tests whether a name starts with printable ASCII.
 */
#include "views/common/kanatext.h"

namespace KanaText {

QString katakanaToHiragana(const QString &text)
{
    QString result = text;
    for (QChar &c : result) {
        // Each hiragana counterpart sits 0x60 lower: ア U+30A2 becomes あ U+3042.
        if (c.unicode() >= 0x30a1 && c.unicode() <= 0x30f6)
            c = QChar(static_cast<char16_t>(c.unicode() - 0x60));
    }
    return result;
}

bool startsWithAscii(const QString &text)
{
    if (text.isEmpty())
        return false;
    const char16_t first = text.front().unicode();
    return first >= 0x20 && first <= 0x7e;
}

} // namespace KanaText
