// SipPhone: the audio devices of the SIP core. The choice rules are DeviceRules' (plain data); this
// file reads the core's device list for them and applies their choice, on the engine thread.

#include "sip/sipphone.h"

#include "base/logger.h"
#include "sip/devicerules.h"
#include "sip/sipphonetexts.h"
#include "storage/settingkeys.h"
#include "storage/settingsstore.h"

#include <QList>

using namespace SipPhoneTexts;

namespace {
// The core's extended device list, each with its name as DeviceRules expects it. Holds one reference
// to every device until destroyed. Engine thread.
class CoreDevices {
public:
    explicit CoreDevices(LinphoneCore *core)
        : m_list(linphone_core_get_extended_audio_devices(core))
    {
        for (const bctbx_list_t *it = m_list; it; it = bctbx_list_next(it)) {
            auto *device = static_cast<LinphoneAudioDevice *>(bctbx_list_get_data(it));
            DeviceRules::Device named;
            // The core names devices in the system's 8-bit code page.
            named.name = DeviceRules::deviceName(QString::fromLocal8Bit(linphone_audio_device_get_device_name(device)));
            named.canPlay = linphone_audio_device_has_capability(device, LinphoneAudioDeviceCapabilityPlay);
            named.canRecord = linphone_audio_device_has_capability(device, LinphoneAudioDeviceCapabilityRecord);
            m_named.append(named);
            m_handles.append(device);
        }
    }
    ~CoreDevices() { bctbx_list_free_with_data(m_list, reinterpret_cast<bctbx_list_free_func>(linphone_audio_device_unref)); }
    CoreDevices(const CoreDevices &) = delete;
    CoreDevices &operator=(const CoreDevices &) = delete;

    const QList<DeviceRules::Device> &named() const { return m_named; }

    // The device DeviceRules chose by name: the last capable one of that name, as the rules let a later
    // match win (devices that share a name after the cut cannot be told apart by the stored name).
    LinphoneAudioDevice *find(const QString &name, bool play) const
    {
        LinphoneAudioDevice *found = nullptr;
        for (qsizetype i = 0; i < m_named.size(); ++i) {
            const DeviceRules::Device &d = m_named.at(i);
            if (d.name == name && !DeviceRules::isPseudoDevice(d.name) && (play ? d.canPlay : d.canRecord))
                found = m_handles.at(i);
        }
        return found;
    }

private:
    bctbx_list_t *m_list;
    QList<DeviceRules::Device> m_named;
    QList<LinphoneAudioDevice *> m_handles;
};
} // namespace

QFuture<QMap<QString, QStringList>> SipPhone::getAudioDevices()
{
    return runOnEngineAsync([this]() -> QMap<QString, QStringList> {
        if (!m_core)
            return {};
        linphone_core_reload_sound_devices(m_core);
        return DeviceRules::deviceLists(CoreDevices(m_core).named());
    });
}

void SipPhone::init_sound_devices()
{
    // The settings are read by the caller's thread. On the engine thread (registration) the devices
    // are applied at once; elsewhere they are queued, and the caller does not wait.
    const SettingsMap devices = m_settings ? m_settings->getDevices() : SettingsMap();
    if (devices.isEmpty())
        return;
    auto apply = [this, devices] {
        if (!m_core)
            return;
        const CoreDevices coreDevices(m_core);
        const DeviceRules::CoreChoice choice = DeviceRules::chooseCoreDevices(coreDevices.named(), devices);
        writeLog(logInitSoundDevices.arg(choice.playback, choice.ringer, choice.capture));

        LinphoneAudioDevice *playback = coreDevices.find(choice.playback, true);
        LinphoneAudioDevice *ringer = coreDevices.find(choice.ringer, true);
        LinphoneAudioDevice *capture = coreDevices.find(choice.capture, false);
        if (playback) {
            linphone_core_set_default_output_audio_device(m_core, playback);
            linphone_core_set_output_audio_device(m_core, playback);
        }
        if (capture) {
            linphone_core_set_default_input_audio_device(m_core, capture);
            linphone_core_set_input_audio_device(m_core, capture);
        }
        if (ringer)
            linphone_core_set_ringer_device(m_core, linphone_audio_device_get_id(ringer));
        linphone_core_set_mic_gain_db(m_core, devices.value(SettingKeys::captureGain).toFloat());
    };
    if (isEngineThread())
        apply();
    else
        postToEngine(std::move(apply));
}
