#pragma once

#include <QString>

// The account server's error messages as the sign-in screens show them. Pure; safe on any thread.
namespace ServerErrorText {

// The Japanese text shown for a server error message; unknown messages pass unchanged.
QString errorMessageText(const QString &message);

} // namespace ServerErrorText
