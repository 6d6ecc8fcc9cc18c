/*
 * Turns pasted text into a dialable number. ASCII digits are kept, each Latin letter becomes its
 * keypad digit, and every other character is dropped.
 */
#include "views/calls/dialdigits.h"

namespace DialDigits {

QString lettersToDigits(const QString &text)
{
    // E.161 keypad digit of each letter A..Z.
    static const char kKeypad[] = "22233344455566677778889999";
    QString digits;
    for (const QChar c : text.toUpper()) {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            digits.append(c);
        else if (u >= u'A' && u <= u'Z')
            digits.append(QLatin1Char(kKeypad[u - u'A']));
    }
    return digits;
}

} // namespace DialDigits
