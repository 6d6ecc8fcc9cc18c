#pragma once

#include "sip/callevent.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <functional>

class CallSession;
class DesktopNotifications;

// Missed calls the user could not see: when an incoming call ends unanswered (the caller gave up, or it
// was declined when it had rung too long; CallEvent::missed) while the main window is out of sight
// (hidden, minimised or not the active window), a desktop notice says 不在着信 with the caller's name,
// company and number as the in-call page showed them. Its default action asks for the history
// (historyWanted); the main window then shows itself on 履歴. One notice per missed call.
//
// Follows the call session's events only; the main window's state comes through the predicate its
// owner gives, so this class knows neither the engine nor the window. GUI thread; owned by the main
// window, which outlives neither the session nor the notifications object it passes in.
class MissedCallNotifier : public QObject {
    Q_OBJECT
public:
    // Whether the main window is in the user's sight: shown, not minimised, the active window.
    using InSight = std::function<bool()>;

    MissedCallNotifier(CallSession *session, DesktopNotifications *notices, InSight mainWindowInSight,
                       QObject *parent = nullptr);

    // The notice's title and its body for a caller: the in-call page's lines (name, company, number,
    // as it lays them out), one per line, plain text.
    static QString summary();
    static QString body(const CallParty &party);

Q_SIGNALS:
    // The user clicked a missed-call notice.
    void historyWanted();

private:
    void onCallChanged(const CallEvent &event);

    QPointer<DesktopNotifications> m_notices;
    InSight m_inSight;
    // The parties of the incoming calls under way, by call id: an end event may come without one.
    QHash<quint64, CallParty> m_parties;
};
