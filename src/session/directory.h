#pragma once

#include "api/directoryentry.h"
#include "api/settingdata.h"
#include "views/common/addressbook.h"

#include <QObject>

template <typename T> class QFutureWatcher;

// The company directory of the signed-in account, held once for every screen that shows or searches
// it: the address book, the transfer picker and the dialer's name lookup. It owns the entries, their
// load state and the one prepared AddressBook (kana headings, search text, collation order), made
// once per load.
//
// SettingData does the requests and hands each load's entries and outcome over; only this class
// changes the state. Screens read it and follow changed() and loadStateChanged(); they ask for a
// load (load(): only when nothing is held yet) or, where the user asks for fresh data, a reload.
//
// A reload while a directory is held refreshes it in the background: the state stays Loaded and the
// held entries stay what the screens show until the new directory is prepared and swapped in (one
// changed()). A refresh that fails keeps the held entries (the dialer still names their numbers) and
// reports LoadFailed, so the lists show the failure with 再試行.
//
// Threads: lives on the GUI thread, created by the main window, which owns it and the settings store;
// it outlives the screens that hold a pointer to it. A larger directory is prepared (AddressBook::load)
// on a pool thread, from its own copy of the entries; the prepared book comes back to the GUI thread
// and is swapped in there. The book it replaces is released on a pool thread too.
class Directory : public QObject {
    Q_OBJECT
public:
    using State = SettingData::LoadState;
    // Up to this many entries the preparation (a few milliseconds) runs at once on the GUI thread.
    static constexpr int kPrepareInPlaceUpTo = 1000;

    explicit Directory(SettingData *settings, QObject *parent = nullptr);
    ~Directory() override;

    // NotLoaded, Loading (the first load: nothing held), Loaded, LoadFailed. A refresh in the
    // background leaves it as it is.
    State state() const { return m_state; }
    // A load or refresh is under way (requests or preparation).
    bool busy() const { return m_busy; }
    // The entries of the last load in server order (also the pages received before a failed first load).
    const DirectoryEntryList &entries() const { return m_book.entries(); }
    // The entries prepared for the lists; status and numbers are in the rows (the picker shows them).
    const AddressBook &book() const { return m_book; }
    // Loaded and not empty: what the lists show. The pages of a failed load stay (the dialer still
    // names their numbers), but a list shows the failure instead of a part as if it were the whole.
    bool loadedWithEntries() const { return m_state == State::Loaded && !m_book.isEmpty(); }
    // What a list shows: the staff's departments (for its department rows, AddressBook::staffDepartments)
    // and the rows of a category and search text (AddressBook::rows); nothing unless loadedWithEntries().
    QStringList listedDepartments() const;
    QList<AddressRowPtr> rows(const QString &category, const QString &searchText) const;
    // The first entry in server order that lists exactly this number; null when none does.
    const DirectoryEntry *entryWithNumber(const QString &number) const;

    // Loads the directory when none is held (state NotLoaded); otherwise the held one stands.
    void load();
    // Loads it afresh (the user asked: reload, 再試行, the reload link): in the background when a
    // directory is shown (loadedWithEntries()), else as a first load (state Loading). A load under way
    // already brings fresh data and is left to finish.
    void reload();
    // Forgets the entries (sign-in of an account, sign-out); a load or preparation under way is dropped.
    void clear();

Q_SIGNALS:
    // The entries or the outcome changed: a load ended (its directory swapped in), or clear().
    void changed();
    void loadStateChanged(Directory::State state);

private:
    void slot_get_address_result(const DirectoryEntryList &entries, SettingData::LoadState outcome);
    // Makes the prepared book the held one and reports the outcome.
    void swapIn(AddressBook &&book, State outcome);
    void setState(State state);

    SettingData *m_settings;
    AddressBook m_book{true};
    State m_state = State::NotLoaded;
    bool m_busy = false;
    // The preparation under way on a pool thread (none: null); deleting it drops its result.
    QFutureWatcher<AddressBook> *m_preparation = nullptr;
};
