#include "api/directorypages.h"

#include <climits>
#include <utility>

DirectoryPages::DirectoryPages(int firstPage) : m_first(firstPage), m_last(firstPage), m_nextNew(firstPage) {}

QList<int> DirectoryPages::pagesToSend()
{
    QList<int> pages;
    // Until the first page's total is in, it is the only page asked for.
    const bool firstIn = m_pages.contains(m_first);
    while (m_underWay.size() < kMaxInFlight) {
        int page = 0;
        if (!m_repeats.isEmpty())
            page = m_repeats.takeFirst();
        else if (m_nextNew <= m_last && (firstIn || m_nextNew == m_first) && m_emptyPage == 0)
            page = m_nextNew++;
        else
            break;
        m_underWay.insert(page);
        pages.append(page);
    }
    return pages;
}

void DirectoryPages::received(int page, int total, DirectoryEntryList entries)
{
    if (!m_underWay.remove(page))
        return; // not asked for, or already in
    if (page == m_first) {
        m_total = total;
        // Pages are numbered from 1 with kPageSize entries each; the first page asked for may be a
        // later one, and the total counts from the directory's start.
        const qint64 pages = (qint64(total) + kPageSize - 1) / kPageSize;
        m_last = int(qBound<qint64>(m_first, pages, qint64(INT_MAX - 1)));
    }
    if (entries.isEmpty() && m_count < m_total && m_emptyPage == 0)
        m_emptyPage = page;
    m_count += entries.size();
    m_pages.insert(page, std::move(entries));
    // Every planned page is in and the entries are short of the total while pages still bring some:
    // one more page, as long as they do.
    if (m_nextNew > m_last && m_underWay.isEmpty() && m_repeats.isEmpty() && m_emptyPage == 0 && m_count < m_total
        && m_last < INT_MAX - 1)
        ++m_last;
}

bool DirectoryPages::failed(int page)
{
    if (!m_underWay.remove(page))
        return true;
    if (m_failedOnce.contains(page))
        return false;
    m_failedOnce.insert(page);
    m_repeats.append(page);
    return true;
}

bool DirectoryPages::complete() const
{
    const bool nothingToAsk = m_repeats.isEmpty() && (m_nextNew > m_last || m_emptyPage != 0);
    return m_pages.contains(m_first) && m_underWay.isEmpty() && nothingToAsk;
}

DirectoryEntryList DirectoryPages::takeEntries()
{
    DirectoryEntryList entries;
    entries.reserve(m_count);
    for (auto it = m_pages.begin(); it != m_pages.end(); ++it)
        entries.append(std::move(it.value()));
    m_pages.clear();
    m_count = 0;
    return entries;
}
