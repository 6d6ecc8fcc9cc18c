#pragma once

#include <QString>

// A warning about the call in progress, titled "エラー" with one button, above the popup window. Not
// modal and not waited for: the call screens keep following the engine while it is shown; it deletes
// itself when closed. GUI thread.
void showCallWarning(const QString &text, const QString &objectName);
