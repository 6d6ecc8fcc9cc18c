#pragma once

#include "api/directoryentry.h"
#include "views/common/addressrow.h"

#include <QString>

// How a directory entry becomes a row of a directory list, and which entries a category and a search
// text keep. Shared by the address book and the transfer picker; pure functions, any thread.
class AddressRules {
public:
    AddressRules() = delete;

    // The category texts of the department selector besides the departments.
    static const QString kAll;      // "全て"
    static const QString kContacts; // "社外"
    static const QString kStaff;    // "社内"
    static const QString kStaffCategory;   // "staffs"
    static const QString kContactCategory; // "contacts"

    // The section heading: the upper-cased first character of a family name that starts with
    // printable ASCII, else the first character of the family reading; a kana table member gives its
    // row's heading. Empty when there is nothing to take it from.
    static QString sectionHeading(const DirectoryEntry &entry);
    // Family name followed directly by given name.
    static QString shownName(const DirectoryEntry &entry);
    // "全て" and "" keep everything, "社外" only contacts, "社内" only staff, anything else only the
    // entries whose sublabel is exactly that department.
    static bool inCategory(const QString &entryCategory, const QString &sublabel, const QString &category);
    // The search text occurs, ignoring case, in the names, the readings, the readings in hiragana or
    // the sublabel. An empty text keeps everything.
    static bool matchesSearch(const DirectoryEntry &entry, const QString &text);

    // The shown name as rich text. The first occurrence of text, taken literally and with its case
    // (what the user typed: "." or "(" mark only themselves), is set in the accent colour of the
    // scheme; no occurrence leaves it plain. Every part of the name is escaped: names come from the
    // server and are never markup.
    static QString highlighted(const QString &name, const QString &text, bool dark);

    // The row of an entry with its shown name already made (plain or highlighted). Status and phone
    // numbers are filled only when asked for (the transfer picker shows them, the address book not).
    static AddressRow rowFor(const DirectoryEntry &entry, const QString &shownName, bool withStatusAndNumbers);
};
