#pragma once

#include "views/calls/callwindow.h"

#include <QStringList>
#include <QWidget>

class CallSession;
class CallSoundPlayer;
class DialerView;
class Directory;
class KeyTonePlayer;
class OnCallDialerView;
class OnCallView;
class OnTransferView;
class QSettings;
class QStackedWidget;
class SettingData;
class TransfereAddressView;

// The small top-level window where all telephone work happens: the dialer, the in-call page (also for
// ringing incoming calls), the in-call keypad and the transfer pages are pages of its stack. It plays
// the engine's call sounds on the user's playback device and the keypads' key tones. Created by the
// main window on first need and kept; closing only hides it, and ends the call in progress.
// A plain widget: the pages are the screens (each its own QQuickWidget); the window itself has no
// scene to render.
// GUI thread.
class PopupWindow : public QWidget, public CallWindow {
    Q_OBJECT
public:
    // directory: the main window's, shown by the transfer picker and naming the dialer's numbers.
    PopupWindow(CallSession *calls, SettingData *settings, Directory *directory, QSettings *config,
                QWidget *parent = nullptr);
    ~PopupWindow() override;

    void showDialer();
    void showTransferView();

    // CallWindow
    QWidget *currentPage() const override;
    bool isShown() const override { return isVisible(); }
    void showOnCallView() override;
    void showOnCallDialer() override;
    void showTransferAddressView() override;
    OnCallDialerView *onCallDialerView() const override;
    void closeWindow() override { close(); }
    void setStayOnTop(bool on) override;
    void playKeyToneOf(int index) override;
    void stopLoopingSound() override;
    void refreshOnCallView(int delayMs) override;
    // Stored size (270 x 480 by default); centred on the pointer's screen, or centred at the pointer.
    void placeWindow(bool center);

    // Key tones by keypad index: 0-8 keys 1-9, 9 "*", 10 "0", 11 "#".
    QString keyToneFile(int index) const { return m_keyToneFiles.value(index); }
    void playKeyTone(const QString &path);

    CallSoundPlayer *callSoundPlayer() const { return m_sounds; }
    QString currentPageName() const;
    // The call pages once created; null before.
    DialerView *dialerView() const;
    OnCallView *onCallView() const;
    // The transfer pages of the current transfer; null before the first and after the window's end.
    TransfereAddressView *transferAddressView() const;
    OnTransferView *onTransferView() const;

Q_SIGNALS:
    // "refresh": the in-call page reads the call's mute and hold state again.
    void signal_callStateUpdate(QString message);

public Q_SLOTS:
    void slot_audio_devices_changed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *page(const QString &name);
    void showPage(const QString &name);

    QStringList m_keyToneFiles;
    CallSession *m_calls;
    SettingData *m_settings;
    Directory *m_directory;
    QSettings *m_config;
    QStackedWidget *m_stack;
    QMap<QString, QWidget *> m_pages;
    CallSoundPlayer *m_sounds;
    KeyTonePlayer *m_keyTones;
};
