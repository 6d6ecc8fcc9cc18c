#include "naiverefill.h"

#include "views/common/addresslistmodel.h"
#include "views/common/addressrules.h"

void NaiveRefill::refill(AddressListModel &model, const DirectoryEntryList &entries, const QString &category,
                         const QString &searchText, bool dark)
{
    model.clearRows();
    for (const DirectoryEntry &entry : entries) {
        if (!AddressRules::inCategory(entry.category, entry.sublabel, category))
            continue;
        if (!AddressRules::matchesSearch(entry, searchText))
            continue;
        const QString shown = AddressRules::highlighted(AddressRules::shownName(entry), searchText, dark);
        model.addRow(AddressRules::rowFor(entry, shown, false));
    }
    model.sortRows();
}
