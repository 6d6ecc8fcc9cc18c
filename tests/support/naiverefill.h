#pragma once

#include "api/directoryentry.h"

#include <QString>

class AddressListModel;

// A directory list refilled the plain way: every entry in server order is filtered by category and
// search text, made a row with its highlight (the pattern compiled per row), added to the model one
// insert at a time, and then the whole model is sorted. The reference that the prepared AddressBook
// must agree with row for row (tests), and the baseline of its benchmark. GUI thread.
namespace NaiveRefill {

void refill(AddressListModel &model, const DirectoryEntryList &entries, const QString &category,
            const QString &searchText, bool dark);

} // namespace NaiveRefill
