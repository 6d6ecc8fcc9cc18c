/*
 * Reads the descriptions of the default input and output devices and cuts each one at its first
 * '('.
 */
#include "platform/defaultaudiodevice.h"

#include <QAudioDevice>
#include <QMediaDevices>

namespace {

QString beforeFirstBracket(const QString &description)
{
    const qsizetype bracket = description.indexOf(QLatin1Char('('));
    // For example, "USB Headset (Analog)" gives "USB Headset " with its trailing space kept, and a
    // description without '(' comes back whole.
    return bracket < 0 ? description : description.left(bracket);
}

} // namespace

namespace DefaultAudioDevice {

QString defaultInputDeviceName()
{
    return beforeFirstBracket(QMediaDevices::defaultAudioInput().description());
}

QString defaultOutputDeviceName()
{
    return beforeFirstBracket(QMediaDevices::defaultAudioOutput().description());
}

} // namespace DefaultAudioDevice
