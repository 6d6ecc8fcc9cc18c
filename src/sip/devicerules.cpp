/*
 * Implements the device rules as plain functions over device names and setting maps. deviceName
 * and isPseudoDevice clean up the core's list. deviceLists and chooseCoreDevices turn that list
 * into the settings lists and into the devices the core applies. defaultDeviceChoice picks
 * first-start devices by prefix. followSystem decides one key's new value on a system change;
 * applyOutputChange and applyInputChange run it through followKey for each key concerned, writing
 * back only changed values.
 */
#include "sip/devicerules.h"

#include "storage/settingkeys.h"

namespace DeviceRules {

namespace {
// Returns the first name, in list order, that begins with prefix, or empty when none does; an
// empty prefix matches the first name.
QString firstStartingWith(const QStringList &names, const QString &prefix)
{
    for (const QString &name : names) {
        if (name.startsWith(prefix, Qt::CaseSensitive))
            return name;
    }
    return {};
}

// Writes the key only when followSystem returns a different value, so an absent key whose result
// stays empty remains absent; returns whether it wrote.
bool followKey(QMap<QString, QString> &devices, const QString &key, const QString &preferenceKey,
               const QStringList &names, const QString &defaultDescription)
{
    const QString current = devices.value(key);
    const QString next = followSystem(current, devices.value(preferenceKey), names, defaultDescription);
    if (next == current)
        return false;
    devices[key] = next;
    return true;
}
} // namespace

QString deviceName(const QString &coreName)
{
    // Example: "Speakers--{0.0.1}" is cut to "Speakers"; a name without "--{" is returned whole.
    const qsizetype cut = coreName.indexOf(QLatin1String("--{"));
    return cut >= 0 ? coreName.left(cut) : coreName;
}

bool isPseudoDevice(const QString &name)
{
    return name == QLatin1String("Default Playback") || name == QLatin1String("Default Capture");
}

QMap<QString, QStringList> deviceLists(const QList<Device> &devices)
{
    // Both keys exist even when no device qualifies, so callers always find the two lists.
    QMap<QString, QStringList> lists{{QStringLiteral("playback"), {}}, {QStringLiteral("capture"), {}}};
    for (const Device &d : devices) {
        if (isPseudoDevice(d.name))
            continue;
        // A device that can both play and record goes into both lists.
        if (d.canPlay)
            lists[QStringLiteral("playback")].append(d.name);
        if (d.canRecord)
            lists[QStringLiteral("capture")].append(d.name);
    }
    return lists;
}

CoreChoice chooseCoreDevices(const QList<Device> &devices, const QMap<QString, QString> &settings)
{
    CoreChoice choice;
    bool havePlayback = false;
    bool haveCapture = false;
    const QString playback = settings.value(SettingKeys::playback);
    const QString ringback = settings.value(SettingKeys::ringback);
    const QString capture = settings.value(SettingKeys::capture);
    for (const Device &d : devices) {
        if (isPseudoDevice(d.name))
            continue;
        // The first play-capable device sets playback and ringer together; a later one replaces
        // either only when its name matches the stored setting, so a stored name missing from the
        // list falls back to the first device.
        if (d.canPlay) {
            if (!havePlayback) {
                choice.playback = choice.ringer = d.name;
                havePlayback = true;
            } else {
                if (d.name == playback)
                    choice.playback = d.name;
                if (d.name == ringback)
                    choice.ringer = d.name;
            }
        }
        if (d.canRecord) {
            // Capture follows the same rule: first record-capable device, unless a later one
            // matches the stored name.
            if (!haveCapture) {
                choice.capture = d.name;
                haveCapture = true;
            } else if (d.name == capture) {
                choice.capture = d.name;
            }
        }
    }
    return choice;
}

QMap<QString, QString> defaultDeviceChoice(const QStringList &playbackNames, const QStringList &captureNames,
                                           const QString &defaultOutput, const QString &defaultInput)
{
    QMap<QString, QString> chosen;
    // An empty description means no system default; the key is left out instead of matching the
    // first name.
    if (!defaultOutput.isEmpty()) {
        const QString name = firstStartingWith(playbackNames, defaultOutput);
        if (!name.isEmpty()) {
            // At first start the ringback uses the same device as playback.
            chosen[SettingKeys::playback] = name;
            chosen[SettingKeys::ringback] = name;
        }
    }
    if (!defaultInput.isEmpty()) {
        const QString name = firstStartingWith(captureNames, defaultInput);
        if (!name.isEmpty())
            chosen[SettingKeys::capture] = name;
    }
    return chosen;
}

QString followSystem(const QString &current, const QString &preference, const QStringList &available,
                     const QString &defaultDescription)
{
    // No preference: the listed system default is taken, e.g. available {"HDMI", "Built-in Audio"}
    // with D "Built-in" gives "Built-in Audio"; with no match the current value stays.
    if (preference.isEmpty()) {
        const QString systemDefault = firstStartingWith(available, defaultDescription);
        return systemDefault.isEmpty() ? current : systemDefault;
    }
    if (available.contains(preference)) {
        if (preference == current)
            return current;
        // Returns the first listed name containing the preference; since the preference itself is
        // listed, the loop always finds one.
        for (const QString &name : available) {
            if (name.contains(preference, Qt::CaseSensitive))
                return name;
        }
    }
    // Preference set but not listed: the current device is kept while it is still listed.
    if (!available.contains(current)) {
        // The device in use vanished. With no default either, keep the name: there is nothing better.
        const QString systemDefault = firstStartingWith(available, defaultDescription);
        return systemDefault.isEmpty() ? current : systemDefault;
    }
    return current;
}

bool applyOutputChange(QMap<QString, QString> &devices, const QStringList &playbackNames, const QString &defaultOutput)
{
    // Both keys are evaluated before being combined, so ringback is followed even when playback
    // changed; || on the calls themselves would skip the second.
    const bool playback =
        followKey(devices, SettingKeys::playback, SettingKeys::preferPlayback, playbackNames, defaultOutput);
    const bool ringback =
        followKey(devices, SettingKeys::ringback, SettingKeys::preferRingback, playbackNames, defaultOutput);
    return playback || ringback;
}

bool applyInputChange(QMap<QString, QString> &devices, const QStringList &captureNames, const QString &defaultInput)
{
    return followKey(devices, SettingKeys::capture, SettingKeys::preferCapture, captureNames, defaultInput);
}

} // namespace DeviceRules
