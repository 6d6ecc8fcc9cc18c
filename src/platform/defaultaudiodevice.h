#pragma once

#include <QString>

// The system's default audio devices by name, as the audio settings match them against the SIP core's
// device list. They read Qt Multimedia's device state and belong on the GUI thread.
namespace DefaultAudioDevice {

// Description of the system's default audio input/output, cut before its first "(".
QString defaultInputDeviceName();
QString defaultOutputDeviceName();

} // namespace DefaultAudioDevice
