/*
 * Turns directory entries into list rows and decides which entries a category and a search text
 * keep. sectionHeading and shownName feed rowFor, while highlighted makes the rich-text name that
 * is shown. inCategory and matchesSearch filter entries before any row is made. All functions are
 * static and share only the constant strings.
 */
#include "views/common/addressrules.h"

#include "views/common/kanatable.h"
#include "views/common/kanatext.h"


const QString AddressRules::kAll = QStringLiteral("全て");
const QString AddressRules::kContacts = QStringLiteral("社外");
const QString AddressRules::kStaff = QStringLiteral("社内");
const QString AddressRules::kStaffCategory = QStringLiteral("staffs");
const QString AddressRules::kContactCategory = QStringLiteral("contacts");

namespace {
// Opening tags of the highlight, one per scheme; kFontEnd closes either of them.
const QString kFontDark = QStringLiteral("<font color=\"#7452FF\">");
const QString kFontLight = QStringLiteral("<font color=\"#5A52CD\">");
const QString kFontEnd = QStringLiteral("</font>");
} // namespace

QString AddressRules::sectionHeading(const DirectoryEntry &entry)
{
    QChar first;
    // A latin family name heads its section with its upper-cased first letter: "smith" gives "S",
    // which headingOf returns unchanged because it lies outside the katakana block.
    if (KanaText::startsWithAscii(entry.familyName))
        first = entry.familyName.at(0).toUpper();
    else if (!entry.familyNameKana.isEmpty())
        first = entry.familyNameKana.at(0);
    else
        return QString();
    return QString(KanaTable::headingOf(first));
}

QString AddressRules::shownName(const DirectoryEntry &entry)
{
    return entry.familyName + entry.givenName;
}

bool AddressRules::inCategory(const QString &entryCategory, const QString &sublabel, const QString &category)
{
    // These texts are checked before the department comparison, so they select by kind and are
    // never taken as department names.
    if (category.isEmpty() || category == kAll)
        return true;
    if (category == kContacts)
        return entryCategory == kContactCategory;
    if (category == kStaff)
        return entryCategory == kStaffCategory;
    return sublabel == category;
}

bool AddressRules::matchesSearch(const DirectoryEntry &entry, const QString &text)
{
    if (text.isEmpty())
        return true;
    const auto has = [&text](const QString &field) { return field.contains(text, Qt::CaseInsensitive); };
    // Readings are also tried in hiragana, so "たな" matches the reading "タナカ"; a match in any one
    // field is enough.
    return has(entry.familyName) || has(entry.familyNameKana) || has(KanaText::katakanaToHiragana(entry.familyNameKana))
        || has(entry.givenName) || has(entry.givenNameKana) || has(KanaText::katakanaToHiragana(entry.givenNameKana))
        || has(entry.sublabel);
}

QString AddressRules::highlighted(const QString &name, const QString &text, bool dark)
{
    // An empty text would match at position 0, so it is treated as no match.
    const qsizetype start = text.isEmpty() ? -1 : name.indexOf(text, 0, Qt::CaseSensitive);
    if (start < 0)
        return name.toHtmlEscaped();
    const qsizetype end = start + text.size();
    // Each part is escaped separately after the split. Escaping the whole name first would shift
    // the offsets and could match inside an entity such as "&amp;".
    return name.left(start).toHtmlEscaped() + (dark ? kFontDark : kFontLight) + name.mid(start, text.size()).toHtmlEscaped()
         + kFontEnd + name.mid(end).toHtmlEscaped();
}

AddressRow AddressRules::rowFor(const DirectoryEntry &entry, const QString &shown, bool withStatusAndNumbers)
{
    AddressRow row;
    row.sec = sectionHeading(entry);
    row.name = shown;
    row.nameKana = entry.familyNameKana;
    row.nameKana2 = entry.givenNameKana;
    row.depart = entry.sublabel;
    row.id = entry.id;
    // Any category other than the staff one counts as a contact.
    row.isStaff = entry.category == kStaffCategory;
    // plainName is always made from the entry, whatever the shown argument holds, so ordering and
    // the plain-name role do not depend on the highlight.
    row.plainName = shownName(entry);
    if (withStatusAndNumbers) {
        row.status = entry.status;
        row.phoneNumbers = entry.phoneNumbers;
    }
    return row;
}
