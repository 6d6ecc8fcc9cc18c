#include "session/directory.h"

Directory::Directory(SettingData *settings, QObject *parent) : QObject(parent), m_settings(settings)
{
    if (m_settings)
        connect(m_settings, &SettingData::signal_get_address_result, this, &Directory::slot_get_address_result);
}

const DirectoryEntry *Directory::entryWithNumber(const QString &number) const
{
    return m_book.entryWithNumber(number);
}

DirectoryEntryList Directory::listedEntries() const
{
    return loadedWithEntries() ? m_book.entries() : DirectoryEntryList();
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
    if (m_state == State::Loading || !m_settings)
        return;
    setState(State::Loading);
    // May answer at once (signed out): the result then arrives inside this call.
    m_settings->getAddressContactList(1);
}

void Directory::clear()
{
    if (m_settings)
        m_settings->cancelAddressContactList();
    m_book.clear();
    setState(State::NotLoaded);
    Q_EMIT changed();
}

void Directory::slot_get_address_result(const DirectoryEntryList &entries, SettingData::LoadState outcome)
{
    m_book.load(entries);
    setState(outcome);
    Q_EMIT changed();
}

void Directory::setState(State state)
{
    if (state == m_state)
        return;
    m_state = state;
    Q_EMIT loadStateChanged(state);
}
