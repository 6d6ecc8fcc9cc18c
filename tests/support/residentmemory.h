#pragma once

#include <QtGlobal>

// Resident memory (VmRSS) of a process in KiB, read from /proc; -1 when it cannot be read. For
// figures that tests and benchmarks print, never for assertions.
long residentKiB(qint64 pid);
// The same for this process.
long residentKiBOfSelf();
