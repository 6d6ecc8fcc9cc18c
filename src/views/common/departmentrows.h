#pragma once

#include <QString>
#include <QStringList>

class StringListModel;

// The rows of a department selector (address book, transfer picker). GUI thread (the model's).
namespace DepartmentRows {

// Empties the model and fills it: the fixed rows (all, outside, inside) first, then "  " + department
// for each of the staff's departments (each once, in directory order: AddressBook::staffDepartments),
// unless some row already contains it (a department named inside an earlier row gets no row of its
// own). Returns the row whose name, blanks trimmed, equals `selected`, else 0. Nothing listed (no
// directory, or an empty one) leaves the model empty and returns -1: there is nothing to choose.
int fill(StringListModel *model, const QStringList &fixedRows, bool listed, const QStringList &staffDepartments,
         const QString &selected);

} // namespace DepartmentRows
