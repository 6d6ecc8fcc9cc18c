#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// The rules that decide which audio devices the phone uses, as functions of plain data so that the
// engine (which reads the SIP core's device list) and the main window (which follows the system's
// device changes) share them. No state, any thread.
namespace DeviceRules {

// A sound device as the SIP core lists it, already named (see deviceName()).
struct Device {
    QString name;
    bool canPlay = false;
    bool canRecord = false;
};

// The core's device name as shown and stored: cut before the first "--{" (the core appends an id).
QString deviceName(const QString &coreName);
// The core's pseudo-devices, never listed.
bool isPseudoDevice(const QString &name);

// The names for the audio settings: "playback" -> play-capable names, "capture" -> record-capable
// names, in the core's order, pseudo-devices skipped.
QMap<QString, QStringList> deviceLists(const QList<Device> &devices);

// The devices init_sound_devices() applies, from the stored names `playback`, `ringback`, `capture`:
// the first capable device unless a later one matches the stored name (the last match wins).
struct CoreChoice {
    QString playback;
    QString ringer;
    QString capture;
};
CoreChoice chooseCoreDevices(const QList<Device> &devices, const QMap<QString, QString> &settings);

// First start: the devices that begin with the system's default descriptions. Returns the keys to
// store (playback and ringback, capture), empty when nothing matched.
QMap<QString, QString> defaultDeviceChoice(const QStringList &playbackNames, const QStringList &captureNames,
                                           const QString &defaultOutput, const QString &defaultInput);

// Following a system device change for one key: current value K, preference P, available list L and
// the default description D. Returns the new value of K (equal to current when nothing changes).
QString followSystem(const QString &current, const QString &preference, const QStringList &available,
                     const QString &defaultDescription);

// Applies followSystem to the keys an output change (playback, ringback) or an input change (capture)
// concerns. Returns whether any key changed.
bool applyOutputChange(QMap<QString, QString> &devices, const QStringList &playbackNames,
                       const QString &defaultOutput);
bool applyInputChange(QMap<QString, QString> &devices, const QStringList &captureNames, const QString &defaultInput);

} // namespace DeviceRules
