#include "views/common/addressbook.h"

#include "views/common/addresslistmodel.h"
#include "views/common/addressrules.h"
#include "views/common/kanatext.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QHash>
#include <QSet>
#include <QStringMatcher>
#include <algorithm>
#include <numeric>

namespace {
// Between fields and entries: a search text holding it is matched field by field instead.
constexpr QChar kSeparator = QChar(0);

// Simple case folding, one code point at a time: what QString's case-insensitive search compares, so
// that folded.contains(foldedText) agrees with contains(text, Qt::CaseInsensitive).
void appendFolded(QString &out, const QString &text)
{
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < size && text.at(i + 1).isLowSurrogate()) {
            const char32_t folded = QChar::toCaseFolded(QChar::surrogateToUcs4(c, text.at(i + 1)));
            out.append(QChar::highSurrogate(folded));
            out.append(QChar::lowSurrogate(folded));
            ++i;
        } else {
            out.append(c.toCaseFolded());
        }
    }
}

QString folded(const QString &text)
{
    QString out;
    out.reserve(text.size());
    appendFolded(out, text);
    return out;
}
} // namespace

AddressBook::AddressBook(bool withStatusAndNumbers) : m_withStatusAndNumbers(withStatusAndNumbers) {}

void AddressBook::clear()
{
    m_entries.clear();
    m_sorted.clear();
    m_groups.clear();
    m_searchText.clear();
    m_offsets.clear();
    m_byNumber.clear();
    m_staffDepartments.clear();
}

const DirectoryEntry *AddressBook::entryWithNumber(const QString &number) const
{
    const auto found = m_byNumber.constFind(number);
    return found == m_byNumber.cend() ? nullptr : &m_entries.at(found.value());
}

void AddressBook::load(const DirectoryEntryList &entries)
{
    clear();
    m_entries = entries;
    const qsizetype count = m_entries.size();
    QSet<QString> departments;
    for (int i = 0; i < count; ++i) {
        const DirectoryEntry &entry = m_entries.at(i);
        for (const QString &number : entry.phoneNumbers) {
            if (!m_byNumber.contains(number)) // the first entry in server order names the number
                m_byNumber.insert(number, i);
        }
        if (entry.category == AddressRules::kStaffCategory && !entry.sublabel.isEmpty()
            && !departments.contains(entry.sublabel)) {
            departments.insert(entry.sublabel);
            m_staffDepartments.append(entry.sublabel);
        }
    }

    // Sort values and collation keys, then one stable sort of positions: equal rows keep server
    // order, as the stable sortRows keeps the order in which rows were added.
    const QCollator collator = AddressListModel::collator();
    QStringList headings;
    QStringList names;
    QList<QCollatorSortKey> familyKeys;
    QList<QCollatorSortKey> givenKeys;
    headings.reserve(count);
    names.reserve(count);
    familyKeys.reserve(count);
    givenKeys.reserve(count);
    for (const DirectoryEntry &entry : std::as_const(m_entries)) {
        headings.append(AddressRules::sectionHeading(entry));
        names.append(AddressRules::shownName(entry));
        familyKeys.append(collator.sortKey(entry.familyNameKana));
        givenKeys.append(collator.sortKey(entry.givenNameKana));
    }
    QList<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        if (headings.at(a) != headings.at(b))
            return headings.at(a) < headings.at(b);
        if (const int family = familyKeys.at(a).compare(familyKeys.at(b)))
            return family < 0;
        if (const int given = givenKeys.at(a).compare(givenKeys.at(b)))
            return given < 0;
        return names.at(a) < names.at(b);
    });

    // Rows are made in list order, so that a refill walks memory in order.
    QHash<QPair<QString, QString>, int> groups;
    m_sorted.reserve(count);
    m_offsets.reserve(count + 1);
    for (const int source : std::as_const(order)) {
        const DirectoryEntry &entry = m_entries.at(source);
        const QPair<QString, QString> key(entry.category, entry.sublabel);
        auto group = groups.constFind(key);
        if (group == groups.cend()) {
            group = groups.insert(key, int(m_groups.size()));
            m_groups.append({entry.category, entry.sublabel});
        }
        const AddressRow row = AddressRules::rowFor(entry, names.at(source).toHtmlEscaped(), m_withStatusAndNumbers);
        m_sorted.append({AddressRowPtr::create(row), group.value(), source});
        m_offsets.append(m_searchText.size());
        for (const QString &field : {entry.familyName, entry.familyNameKana, KanaText::katakanaToHiragana(entry.familyNameKana),
                                     entry.givenName, entry.givenNameKana, KanaText::katakanaToHiragana(entry.givenNameKana),
                                     entry.sublabel}) {
            appendFolded(m_searchText, field);
            m_searchText.append(kSeparator);
        }
    }
    m_offsets.append(m_searchText.size());
}

QList<int> AddressBook::matching(const QString &text) const
{
    QList<int> found;
    if (text.contains(kSeparator)) {
        for (int i = 0; i < m_sorted.size(); ++i) {
            if (AddressRules::matchesSearch(m_entries.at(m_sorted.at(i).source), text))
                found.append(i);
        }
        return found;
    }
    // A match never spans a separator, so it lies in one field of one entry; after a hit the scan
    // goes on at the next entry. One character is searched as such (vectorised), longer texts with a
    // skip table.
    const QString needle = folded(text);
    const QStringView haystack(m_searchText);
    const QStringMatcher matcher(needle, Qt::CaseSensitive);
    const bool single = needle.size() == 1;
    qsizetype at = 0;
    while ((at = single ? haystack.indexOf(needle.at(0), at) : matcher.indexIn(haystack, at)) >= 0) {
        const auto next = std::upper_bound(m_offsets.cbegin(), m_offsets.cend(), at);
        found.append(int(next - m_offsets.cbegin()) - 1);
        at = *next;
    }
    return found;
}

QList<AddressRowPtr> AddressBook::rows(const QString &category, const QString &searchText) const
{
    QList<bool> keepGroup(m_groups.size());
    for (int g = 0; g < m_groups.size(); ++g)
        keepGroup[g] = AddressRules::inCategory(m_groups.at(g).category, m_groups.at(g).sublabel, category);

    QList<AddressRowPtr> result;
    if (searchText.isEmpty()) {
        result.reserve(m_sorted.size());
        for (const Prepared &prepared : m_sorted) {
            if (keepGroup.at(prepared.group))
                result.append(prepared.row);
        }
        return result;
    }
    for (const int i : matching(searchText)) {
        if (keepGroup.at(m_sorted.at(i).group))
            result.append(m_sorted.at(i).row);
    }
    return result;
}
