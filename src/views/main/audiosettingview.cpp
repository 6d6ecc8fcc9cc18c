/*
 * Keeps three device combo models filled from the engine's device lists and writes each choice
 * back to the stored device settings. refresh asks the engine for the lists asynchronously.
 * showDevices then rebuilds every model with the system row first and selects the stored
 * preference. It falls back to the system default row when the preferred device is gone. The
 * playback list fills both the speaker and ring-tone models, so they share one system row. Each
 * combo change goes through choose, which saves and applies the devices, then tells the host.
 */
#include "views/main/audiosettingview.h"

#include "api/settingdata.h"
#include "session/enginesettings.h"
#include "views/main/mainscreenhost.h"
#include "platform/defaultaudiodevice.h"
#include "storage/settingkeys.h"
#include "views/common/stringlistmodel.h"

namespace {
const QString kSystemSetting = QStringLiteral("システム設定を使用する");
// Shown when the stored gain is missing, zero, negative or not a number, since toInt gives 0 for
// those.
constexpr int kDefaultGain = 5;
} // namespace

AudioSettingView::AudioSettingView(const MainScreenContext &context, QWidget *parent)
    : QuickView(parent), m_context(context)
{
    m_playback = new StringListModel(this);
    m_ringback = new StringListModel(this);
    m_capture = new StringListModel(this);
    publish(QStringLiteral("myPlayback"), m_playback);
    publish(QStringLiteral("myRingback"), m_ringback);
    publish(QStringLiteral("myCapture"), m_capture);
    setMinimumAndInitialSize(270, 480);
    loadDocument(QStringLiteral("mAudioSettingView"), QStringLiteral("audiosettingView.qml"));
    if (m_context.engine)
        connect(m_context.engine, &EngineSettings::devicesChanged, this, &AudioSettingView::slot_audio_device_list_changed);
}

void AudioSettingView::viewWillAppear()
{
    refresh();
}

void AudioSettingView::slot_update_ui_appearance(bool bDark)
{
    QuickView::slot_update_ui_appearance(bDark);
}

void AudioSettingView::slot_audio_device_list_changed()
{
    refresh();
}

void AudioSettingView::refresh()
{
    if (!root() || !m_context.settings)
        return;
    // Without an engine the page still shows, with only the system row in each list.
    if (!m_context.engine) {
        showDevices({});
        return;
    }
    // The engine rescans the sound cards; the lists are shown when they come back to this (GUI)
    // thread, which does not wait for the rescan.
    m_context.engine->audioDevices().then(this, [this](const QMap<QString, QStringList> &lists) { showDevices(lists); });
}

void AudioSettingView::showDevices(const QMap<QString, QStringList> &lists)
{
    // Repeated here because the engine's answer comes back after refresh has returned.
    if (!root() || !m_context.settings)
        return;
    const QString defaultInput = DefaultAudioDevice::defaultInputDeviceName();
    const QString defaultOutput = DefaultAudioDevice::defaultOutputDeviceName();
    const SettingsMap devices = m_context.settings->getDevices();
    const QString preferPlayback = devices.value(SettingKeys::preferPlayback);
    const QString preferRingback = devices.value(SettingKeys::preferRingback);
    const QString preferCapture = devices.value(SettingKeys::preferCapture);

    // Reset before refilling, so a row from an earlier scan never points into the new lists.
    m_systemPlaybackRow = -1;
    m_systemCaptureRow = -1;
    for (StringListModel *model : {m_playback, m_ringback, m_capture}) {
        model->clearRows();
        model->addRow(kSystemSetting, QString());
    }
    // Cleared while the rows are rebuilt, then set to the real rows at the end. A rescan that
    // lands on the same rows therefore still sets them anew.
    setRootProperty("curPlaybackIdx", -1);
    setRootProperty("curRingbackIdx", -1);
    setRootProperty("curCaptureIdx", -1);
    setRootProperty("micGain", -1);

    int playbackRow = -1;
    int ringbackRow = -1;
    // Device rows start at 1 because row 0 is the system row; with the playback list {"A","B"}, A
    // is row 1 and B row 2 in both models.
    int row = 0;
    for (const QString &name : lists.value(QStringLiteral("playback"))) {
        ++row;
        m_playback->addRow(name, QString());
        m_ringback->addRow(name, QString());
        if (name == preferPlayback)
            playbackRow = row;
        if (name == preferRingback)
            ringbackRow = row;
        // A substring match: with a default output named "Speakers", a device "Speakers (USB)"
        // matches too.
        if (name.contains(defaultOutput)) // the last such row wins
            m_systemPlaybackRow = row;
    }
    // An empty preference means the user chose the system row, so row 0 is selected. When the
    // stored name is not listed, the fallback row is -1, meaning no selection, if the default
    // device is unlisted as well.
    if (preferPlayback.isEmpty())
        playbackRow = 0;
    else if (playbackRow < 0)
        playbackRow = m_systemPlaybackRow; // the preferred device is gone: show the system default
    // The ring-tone choice follows the same rule, against the playback list's system row.
    if (preferRingback.isEmpty())
        ringbackRow = 0;
    else if (ringbackRow < 0)
        ringbackRow = m_systemPlaybackRow;

    int captureRow = -1;
    row = 0;
    for (const QString &name : lists.value(QStringLiteral("capture"))) {
        ++row;
        m_capture->addRow(name, QString());
        if (name == preferCapture)
            captureRow = row;
        if (name.contains(defaultInput))
            m_systemCaptureRow = row;
    }
    if (preferCapture.isEmpty())
        captureRow = 0;
    else if (captureRow < 0)
        captureRow = m_systemCaptureRow;

    // Stored as text: "7" gives 7, while a missing value gives 0 and so the default 5.
    const int storedGain = devices.value(SettingKeys::captureGain).toInt();
    const int gain = storedGain > 0 ? storedGain : kDefaultGain;

    setRootProperty("curPlaybackIdx", playbackRow);
    setRootProperty("curRingbackIdx", ringbackRow);
    setRootProperty("curCaptureIdx", captureRow);
    setRootProperty("micGain", gain);
    // Emitted only after all three indexes and the gain are set.
    Q_EMIT devicesShown();
}

void AudioSettingView::slot_playback_combox_changedValue(int Idx)
{
    choose(m_playback, Idx, m_systemPlaybackRow, SettingKeys::preferPlayback, SettingKeys::playback);
}

void AudioSettingView::slot_ring_combox_changedValue(int Idx)
{
    choose(m_ringback, Idx, m_systemPlaybackRow, SettingKeys::preferRingback, SettingKeys::ringback);
}

void AudioSettingView::slot_capture_combox_changedValue(int Idx)
{
    choose(m_capture, Idx, m_systemCaptureRow, SettingKeys::preferCapture, SettingKeys::capture);
}

void AudioSettingView::choose(StringListModel *model, int row, int systemRow, const QString &preferKey,
                              const QString &deviceKey)
{
    // Ignores the -1 a combo can report when nothing is selected, and any row past the model's
    // end.
    if (!m_context.settings || row < 0 || row >= model->rowCount())
        return;
    SettingsMap devices = m_context.settings->getDevices();
    // Row 0 stores no preference, so the next rescan selects row 0 again. The device in use is
    // whatever the system default row names at the time of the choice.
    if (row == 0) {
        devices[preferKey] = QString();
        devices[deviceKey] = model->nameAt(systemRow); // empty when the system device is not listed
    } else {
        devices[preferKey] = model->nameAt(row);
        devices[deviceKey] = model->nameAt(row);
    }
    // The whole devices map is read, changed and saved back, so the other keys keep their values.
    m_context.settings->save_devices(devices);
    applyDevices();
    // The host is told only of device choices; gain changes in slot_micgain_changedValue skip
    // this.
    if (m_context.host)
        m_context.host->audioDevicesChosen();
}

void AudioSettingView::slot_micgain_changedValue(int value)
{
    if (!m_context.settings)
        return;
    SettingsMap devices = m_context.settings->getDevices();
    // Stored as text, the form showDevices reads back with toInt.
    devices[SettingKeys::captureGain] = QString::number(value);
    m_context.settings->save_devices(devices);
    applyDevices();
}

void AudioSettingView::applyDevices()
{
    if (m_context.engine)
        m_context.engine->applySoundDevices();
}
