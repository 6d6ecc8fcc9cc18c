#include "views/common/departmentrows.h"

#include "views/common/addressrules.h"
#include "views/common/stringlistmodel.h"

#include <QSet>

int DepartmentRows::fill(StringListModel *model, const QStringList &fixedRows, const DirectoryEntryList &entries,
                         const QString &selected)
{
    model->clearRows();
    if (entries.isEmpty())
        return -1;
    int selectedRow = 0;
    for (const QString &name : fixedRows) {
        if (name == selected)
            selectedRow = model->rowCount();
        model->addRow(name, QString());
    }
    // Each sublabel is looked at once: a repeat always finds its first occurrence (or the row that
    // contained it).
    QSet<QString> seen;
    for (const DirectoryEntry &entry : entries) {
        if (entry.category != AddressRules::kStaffCategory || entry.sublabel.isEmpty())
            continue;
        if (seen.contains(entry.sublabel))
            continue;
        seen.insert(entry.sublabel);
        if (model->containsText(entry.sublabel))
            continue;
        if (entry.sublabel == selected)
            selectedRow = model->rowCount();
        model->addRow(QStringLiteral("  ") + entry.sublabel, QString());
    }
    return selectedRow;
}
