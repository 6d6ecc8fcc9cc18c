#include "session/directory.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>
#include <utility>

Directory::Directory(SettingData *settings, QObject *parent) : QObject(parent), m_settings(settings)
{
    if (m_settings)
        connect(m_settings, &SettingData::signal_get_address_result, this, &Directory::slot_get_address_result);
}

// A preparation still running finishes on its pool thread with its own copy of the entries; its
// result is dropped with the watcher.
Directory::~Directory() = default;

const DirectoryEntry *Directory::entryWithNumber(const QString &number) const
{
    return m_book.entryWithNumber(number);
}

QStringList Directory::listedDepartments() const
{
    return loadedWithEntries() ? m_book.staffDepartments() : QStringList();
}

QList<AddressRowPtr> Directory::rows(const QString &category, const QString &searchText) const
{
    return loadedWithEntries() ? m_book.rows(category, searchText) : QList<AddressRowPtr>();
}

void Directory::load()
{
    if (m_state == State::NotLoaded)
        reload();
}

void Directory::reload()
{
    if (m_busy || !m_settings)
        return;
    m_busy = true;
    if (!loadedWithEntries())
        setState(State::Loading);
    // May answer at once (signed out): the result then arrives inside this call.
    m_settings->getAddressContactList(1);
}

void Directory::clear()
{
    if (m_settings)
        m_settings->cancelAddressContactList();
    delete std::exchange(m_preparation, nullptr);
    m_busy = false;
    swapIn(AddressBook(true), State::NotLoaded);
}

void Directory::slot_get_address_result(const DirectoryEntryList &entries, SettingData::LoadState outcome)
{
    if (outcome == State::LoadFailed && !m_book.isEmpty()) {
        // A failed refresh: the held directory stays, whole, instead of the pages that arrived.
        m_busy = false;
        setState(outcome);
        Q_EMIT changed();
        return;
    }
    delete std::exchange(m_preparation, nullptr);
    if (entries.size() <= kPrepareInPlaceUpTo) {
        AddressBook book(true);
        book.load(entries);
        swapIn(std::move(book), outcome);
        return;
    }
    // The kana rows, collation keys and search text of a large directory take hundreds of
    // milliseconds: made on a pool thread, while the screens go on showing what they show.
    m_preparation = new QFutureWatcher<AddressBook>(this);
    connect(m_preparation, &QFutureWatcher<AddressBook>::finished, this, [this, outcome] {
        QFutureWatcher<AddressBook> *done = std::exchange(m_preparation, nullptr);
        AddressBook book = done->result();
        done->deleteLater();
        swapIn(std::move(book), outcome);
    });
    m_preparation->setFuture(QtConcurrent::run([entries] {
        AddressBook book(true);
        book.load(entries);
        return book;
    }));
}

void Directory::swapIn(AddressBook &&book, State outcome)
{
    std::swap(m_book, book);
    m_busy = false;
    setState(outcome);
    Q_EMIT changed();
    // `book` now holds the replaced directory. The screens refilled from the new one inside changed(),
    // so the old rows are no longer shown; freeing tens of thousands of them is left to a pool thread.
    if (book.entries().size() > kPrepareInPlaceUpTo)
        (void)QtConcurrent::run([old = std::move(book)]() mutable { old.clear(); });
}

void Directory::setState(State state)
{
    if (state == m_state)
        return;
    m_state = state;
    Q_EMIT loadStateChanged(state);
}
