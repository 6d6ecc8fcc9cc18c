#pragma once

#include "views/common/quickview.h"

class CallSession;
class CallWindow;
class Directory;
class QAction;
class QMenu;
class SettingData;
class StringListModel;

// The dialer page of the call popup window: keypad, number display with a copy/paste menu, the
// outbound-number selector built from the settings, and the dial button that checks the number, adds
// the directory name and the outbound number and places the call. The in-call page follows when the
// engine reports the outgoing call. Created once by the popup window. GUI thread; the settings store
// and the directory (which names the dialled number) are the main window's and outlive the page.
class DialerView : public QuickView {
    Q_OBJECT
public:
    DialerView(CallWindow *popup, CallSession *session, SettingData *settings, const Directory *directory,
               QWidget *parent = nullptr);

    // Each time the page is shown: empty number, selector rebuilt from the settings (or requested from
    // the account server when no outbound numbers are stored).
    void viewWillAppear();
    // The outbound number the next call presents; empty when there is none.
    QString selectedOutboundNumber() const { return m_selectedNumber; }

public Q_SLOTS:
    void slot_playPadButtonSound(int Index);
    void slot_getOutlinePhoneNumber_result();
    void slot_combox_changedValue(int Index);
    void slot_dialerbutton_click();
    void slot_right_menu_copy_clicked();
    void slot_right_menu_paste_clicked();

protected:
    // Right button over the number display: "コピー" and "ペースト" as they apply; elsewhere unhandled.
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void publishContext();
    void rememberSelectedNumber();
    static void showWarning(const QString &text);

    CallWindow *m_popup;
    CallSession *m_session;
    SettingData *m_settings;
    const Directory *m_directory;
    QString m_selectedNumber;
    StringListModel *m_numbers;
    QMenu *m_menu;
    QAction *m_copyAction;
    QAction *m_pasteAction;
};
