#pragma once

#include "api/directoryentry.h"

#include <QString>
#include <QStringList>

class StringListModel;

// The rows of a department selector (address book, transfer picker). GUI thread (the model's).
namespace DepartmentRows {

// Empties the model and fills it: the fixed rows (all, outside, inside) first, then "  " + sublabel
// for each staff entry's department in directory order, unless some row already contains that
// sublabel (a department named inside an earlier row gets no row of its own). Returns the row whose
// name, blanks trimmed, equals `selected`, else 0. An empty directory leaves the model empty and
// returns -1: there is nothing to choose.
int fill(StringListModel *model, const QStringList &fixedRows, const DirectoryEntryList &entries,
         const QString &selected);

} // namespace DepartmentRows
