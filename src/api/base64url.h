#pragma once

#include <QString>

// The encoding of a sign-on token's parts (the claims of an identity token). Pure; safe on any thread.
namespace Base64Url {

// base64url (RFC 4648 section 5, padding optional) to UTF-8 text.
QString base64UrlDecode(const QString &text);

} // namespace Base64Url
