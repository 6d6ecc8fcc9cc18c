#pragma once

#include "api/directoryentry.h"
#include "views/common/addressrow.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// A directory prepared for lists that are refilled on every keystroke: each entry's row, its search
// text and its place in the list order are made once per load, so a refill only walks the entries in
// order and keeps those of the category that contain the search text. Handed to
// AddressListModel::setRows with the search text, which highlights the names the view shows. The
// result is the same rows in the same order as building every row and sorting them with
// AddressListModel::sortRows.
//
// Searching uses one text of all entries' case-folded fields (names, readings, readings in hiragana,
// sublabel), separated by a character a search text does not hold, in list order; a search is one
// sequential scan of it. The category test runs once per distinct (kind, sublabel) pair, not per entry.
// GUI thread (owned by the list's view); no shared state.
class AddressBook {
public:
    explicit AddressBook(bool withStatusAndNumbers = false);

    // Prepares the entries (server order kept in entries()). Costs a collation key per reading.
    void load(const DirectoryEntryList &entries);
    void clear();

    const DirectoryEntryList &entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.isEmpty(); }
    // The departments (sublabels) of the staff entries, each once, in server order: what a department
    // selector lists (DepartmentRows), gathered with the rest so that no screen walks every entry.
    const QStringList &staffDepartments() const { return m_staffDepartments; }
    // The first entry in server order that lists exactly this number; null when none does. Valid until
    // the next load() or clear().
    const DirectoryEntry *entryWithNumber(const QString &number) const;

    // The rows of the category (AddressRules::inCategory) that contain the search text
    // (AddressRules::matchesSearch), in list order, with plain names.
    QList<AddressRowPtr> rows(const QString &category, const QString &searchText) const;

private:
    struct Prepared {
        AddressRowPtr row;
        int group;  // index into m_groups: the entry's kind and sublabel
        int source; // index in m_entries
    };
    struct Group {
        QString category;
        QString sublabel;
    };

    // Indexes (into m_sorted) of the entries whose search text contains text.
    QList<int> matching(const QString &text) const;

    bool m_withStatusAndNumbers;
    DirectoryEntryList m_entries;
    QList<Prepared> m_sorted;
    QList<Group> m_groups;
    QString m_searchText;       // folded fields of every entry in list order
    QList<qsizetype> m_offsets; // start of entry i in m_searchText; one more for the end
    QHash<QString, int> m_byNumber; // phone number -> index in m_entries of its first entry
    QStringList m_staffDepartments;
};
