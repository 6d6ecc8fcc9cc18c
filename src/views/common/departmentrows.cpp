/*
 * Refills a department selector from fixed rows followed by staff departments, and reports which
 * row should be selected.
 */
#include "views/common/departmentrows.h"

#include "views/common/stringlistmodel.h"


int DepartmentRows::fill(StringListModel *model, const QStringList &fixedRows, bool listed,
                         const QStringList &staffDepartments, const QString &selected)
{
    model->clearRows();
    if (!listed)
        return -1;
    // Stays 0 (the first fixed row) when selected names nothing that gets a row.
    int selectedRow = 0;
    for (const QString &name : fixedRows) {
        if (name == selected)
            selectedRow = model->rowCount();
        model->addRow(name, QString());
    }
    for (const QString &department : staffDepartments) {
        // Substring test over every earlier row. It also drops repeated departments, because the
        // row made for the first one already contains the name.
        if (model->containsText(department))
            continue;
        if (department == selected)
            selectedRow = model->rowCount();
        model->addRow(QStringLiteral("  ") + department, QString());
    }
    return selectedRow;
}
