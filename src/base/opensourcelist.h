#pragma once

#include "opensourcecomponents.h"

#include <QString>

// The software the program is built on (generated from cmake/open-source-components.txt) and which of
// it a needed library belongs to. Constant data; any thread.
namespace OpenSourceList {

int count();
const OpenSourceComponents::Component &at(int index);
// The index of the first component that claims the shared library soname (as readelf -d names it),
// -1 when none does.
int componentOf(const QString &soname);

} // namespace OpenSourceList
