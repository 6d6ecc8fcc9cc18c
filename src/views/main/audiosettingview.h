#pragma once

#include "views/common/quickview.h"
#include "views/main/mainscreencontext.h"

class SettingData;
class StringListModel;

// The audio page of the settings' right pane (document audiosettingView.qml): speaker, ring-tone and
// microphone devices, each with the row "システム設定を使用する" (follow the system default) first,
// and the microphone gain 1 to 10. A choice is stored as the device in use and the user's preference,
// then applied to the SIP engine. GUI thread; the device lists come from the engine, which rescans
// the sound cards while the page stays responsive (the lists are filled when the answer comes back).
class AudioSettingView : public QuickView {
    Q_OBJECT
public:
    explicit AudioSettingView(const MainScreenContext &context, QWidget *parent = nullptr);

    // Called by MainFrame each time the page is shown: the refresh.
    void viewWillAppear();

    // The models' row of the system's default output / input device, -1 when none is listed.
    int systemPlaybackRow() const { return m_systemPlaybackRow; }
    int systemCaptureRow() const { return m_systemCaptureRow; }

Q_SIGNALS:
    // The lists of a rescan are on the page, with the stored choice selected.
    void devicesShown();

public Q_SLOTS:
    void slot_update_ui_appearance(bool bDark) override;
    void slot_playback_combox_changedValue(int Idx);
    void slot_ring_combox_changedValue(int Idx);
    void slot_capture_combox_changedValue(int Idx);
    void slot_micgain_changedValue(int value);
    void slot_audio_device_list_changed();

private:
    void refresh();
    // The device lists of one rescan, with the stored choice selected.
    void showDevices(const QMap<QString, QStringList> &lists);
    // Stores row `row` of `model` under the preference and device keys; row 0 follows the system
    // (empty preference, the system row's name as the device). Then applies the devices.
    void choose(StringListModel *model, int row, int systemRow, const QString &preferKey, const QString &deviceKey);
    void applyDevices();

    MainScreenContext m_context;
    StringListModel *m_playback;
    StringListModel *m_ringback;
    StringListModel *m_capture;
    int m_systemPlaybackRow = -1;
    int m_systemCaptureRow = -1;
};
