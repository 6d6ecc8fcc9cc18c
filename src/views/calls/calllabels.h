#pragma once

#include <QString>

// The first three header lines of the call pages (in-call page, transfer in progress) for a far end:
// a colleague's internal number is never shown; a bare number stands alone; otherwise the name leads,
// with the organisation and the number below it. Pure function, any thread.
struct CallLabels {
    QString main;
    QString sub1;
    QString sub2;

    static CallLabels of(const QString &number, const QString &name, const QString &organization);
};
