#pragma once

#include <QChar>

class CallSession;
class CallWindow;

// The keys of the call screens' keypads by index: 0-8 are the digits 1-9, 9 is "*", 10 is "0", 11 is
// "#". GUI thread.
namespace KeypadKey {
// The key's character; a null character for an index outside 0-11.
QChar character(int index);
// Plays the key's tone on the popup window and sends the key on the active call (the engine sends it
// to the consultation call, else the current call, and to neither while it is held).
void press(CallWindow *popup, CallSession *session, int index);
} // namespace KeypadKey
