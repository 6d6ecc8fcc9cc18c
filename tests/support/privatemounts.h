#pragma once

#include <QString>

// Small file systems for storage fault tests: a tmpfs of a few KiB (a full disk) and a read-only
// mount (an unwritable directory, which permissions alone cannot give a root user). The mounts live
// in a mount namespace of the test process's own, so nothing outside the process sees them and they
// vanish with it.
//
// enter() must run first in main(), before any thread exists (unshare refuses a threaded process).
// Without the privilege (not root, or a container without CAP_SYS_ADMIN) available() is false and
// tests that need a mount say so and skip.
namespace PrivateMounts {
bool enter();
bool available();
QString unavailableReason();

// Mounts a tmpfs of sizeKiB at dir (which must exist). False with the reason in error otherwise.
bool mountTmpfs(const QString &dir, int sizeKiB, QString *error);
// Remounts the tmpfs at dir read-only or read-write again.
bool setReadOnly(const QString &dir, bool readOnly, QString *error);
bool unmount(const QString &dir);
} // namespace PrivateMounts
