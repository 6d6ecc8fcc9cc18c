/*
 * Follows the session's callChanged events and keeps the last known party of each incoming call by
 * id. When that call ends as missed while the window is out of sight, it posts one desktop notice.
 * Clicks on the notice are forwarded as historyWanted.
 */
#include "views/calls/missedcallnotifier.h"

#include "base/logger.h"
#include "platform/desktopnotifications.h"
#include "session/callsession.h"
#include "sip/partytext.h"
#include "views/calls/calllabels.h"

namespace {
const QString kSummary = QStringLiteral("不在着信");
const QString kCategory = QStringLiteral("call.unanswered");

// A party counts when any of its number, name or organization is non-empty. Empty ones are never
// stored, so they cannot overwrite a known party.
bool hasParty(const CallParty &party)
{
    return !party.number.isEmpty() || !party.name.isEmpty() || !party.organization.isEmpty();
}
} // namespace

MissedCallNotifier::MissedCallNotifier(CallSession *session, DesktopNotifications *notices,
                                       InSight mainWindowInSight, QObject *parent)
    : QObject(parent), m_notices(notices), m_inSight(std::move(mainWindowInSight))
{
    connect(session, &CallSession::callChanged, this, &MissedCallNotifier::onCallChanged);
    if (notices)
        connect(notices, &DesktopNotifications::defaultActionInvoked, this,
                &MissedCallNotifier::historyWanted);
}

QString MissedCallNotifier::summary()
{
    return kSummary;
}

QString MissedCallNotifier::body(const CallParty &party)
{
    const CallLabels labels = CallLabels::of(party.number, party.name, party.organization);
    QStringList lines;
    // Empty lines are skipped, so a caller known only by number gets a one-line body.
    for (const QString &line : {labels.main, labels.sub1, labels.sub2}) {
        if (!line.isEmpty())
            lines << PartyText::shownPartyText(line);
    }
    return lines.join(QLatin1Char('\n'));
}

void MissedCallNotifier::onCallChanged(const CallEvent &event)
{
    // Outgoing calls and events with call id 0 are ignored.
    if (!event.incoming || event.call == 0)
        return;
    if (!event.ended()) {
        if (hasParty(event.party))
            m_parties.insert(event.call, event.party);
        return;
    }
    // The end is reported once per slot the call left; the party is forgotten at the first, so that
    // a second report of the same end finds nothing to tell.
    const auto known = m_parties.constFind(event.call);
    if (known == m_parties.constEnd())
        return;
    // The end event's own party wins when it has one; otherwise the party stored earlier is used.
    const CallParty party = hasParty(event.party) ? event.party : known.value();
    m_parties.erase(known);
    // The party is already forgotten at this point, so answered calls and calls seen in the window
    // leave nothing behind. When no predicate was given, the window counts as out of sight.
    if (!event.missed || (m_inSight && m_inSight()))
        return;
    writeLog(QStringLiteral("[MissedCallNotifier] missed call from ") + party.number);
    if (m_notices)
        m_notices->notify(kSummary, body(party), kCategory);
}
