#pragma once

#include "api/directoryentry.h"

#include <QList>
#include <QMap>
#include <QSet>

// The bookkeeping of one directory load: which pages to ask for next, which are under way, which
// failed once, and the entries received, kept by page so that they come out in directory order
// whatever order the answers arrive in. No requests, no signals: SettingData sends what this says and
// hands the answers back.
//
// The first page is asked for alone; its `total` tells how many pages follow (page size 20), and
// those are asked for together, in page order, at most kMaxInFlight at a time: over as many kept-alive
// connections (the network access keeps up to six to one server). A page that fails is asked for once
// more, before any page not yet asked for; a second failure fails the load. A page without entries
// while the total is not reached means the server has no more: no further page is asked for. When
// every page is in and the entries are still short of the total although no page came back empty (a
// page held items that are no entries), the next page is asked for, one at a time, as long as pages
// bring entries.
//
// GUI thread (SettingData's).
class DirectoryPages {
public:
    static constexpr int kPageSize = 20;
    static constexpr int kMaxInFlight = 6;

    explicit DirectoryPages(int firstPage = 1);

    int firstPage() const { return m_first; }
    // The pages to ask for now, each marked as under way.
    QList<int> pagesToSend();
    // An answer of `page` with its entries; `total` counts only on the first page's.
    void received(int page, int total, DirectoryEntryList entries);
    // `page` failed: true when it is queued for its one repeat, false when the load has failed.
    bool failed(int page);

    // Every page asked for is in, and no more will be asked for.
    bool complete() const;
    int total() const { return m_total; }
    qsizetype entryCount() const { return m_count; }
    // The page that came back empty while the total was not reached; 0 when none did.
    int emptyPage() const { return m_emptyPage; }
    // The entries received, in page order (pages missing after a failure leave gaps); the pages are
    // handed over, not copied.
    DirectoryEntryList takeEntries();

private:
    int m_first;
    int m_total = 0;
    int m_last;     // the last page to ask for, as far as known
    int m_nextNew;  // the next page never asked for
    QList<int> m_repeats; // failed once, to ask for again
    QSet<int> m_underWay;
    QSet<int> m_failedOnce;
    QMap<int, DirectoryEntryList> m_pages;
    qsizetype m_count = 0;
    int m_emptyPage = 0;
};
