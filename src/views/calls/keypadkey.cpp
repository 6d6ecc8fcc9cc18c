/*
 * Maps the twelve keypad indices to their characters. For a valid index, press plays the popup's
 * tone and sends the key through the session; a null popup or session is skipped.
 */
#include "views/calls/keypadkey.h"

#include "views/calls/callwindow.h"
#include "session/callsession.h"

namespace KeypadKey {

QChar character(int index)
{
    static const char keys[] = "123456789*0#";
    // For example, index 9 gives '*' while index 12 or -1 gives a null QChar, so press does
    // nothing.
    if (index < 0 || index >= 12)
        return {};
    return QLatin1Char(keys[index]);
}

void press(CallWindow *popup, CallSession *session, int index)
{
    const QChar key = character(index);
    if (key.isNull())
        return;
    if (popup)
        popup->playKeyToneOf(index);
    if (session)
        session->sendKeyTone(key);
}

} // namespace KeypadKey
