#pragma once

#include <QString>

class SettingData;

// Whether the account-server client has a request under way. Every request lives as a reply of the
// client's access manager from the moment it is sent until its handler has run, so "none" after an
// action means either nothing was sent or every answer has been handled: what a test waits for
// instead of a fixed time. GUI thread.
// path: only requests to that path ("/api/mobile/login"); empty: all.
int accountRequestsInFlight(SettingData *settings, const QString &path = QString());
