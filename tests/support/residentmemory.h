#pragma once

#include <QByteArray>
#include <QtGlobal>

// Memory figures that tests and benchmarks print (never asserted as a bound inside the test command).

// Resident memory (VmRSS of /proc/<pid>/status) of a process in KiB; -1 when it cannot be read.
long residentKiB(qint64 pid);
// The same for this process.
long residentKiBOfSelf();
// The same in MiB; this process when pid is 0. 0 when unknown.
double residentMiB(qint64 pid = 0);

// The files a process has mapped (its /proc maps), for checks of which libraries it loaded; this
// process when pid is 0. Empty when they cannot be read.
QByteArray mappedFiles(qint64 pid = 0);

// Bytes the allocator (glibc malloc) has handed out and not yet got back, in MiB: tells memory that is
// still held from memory that was freed but not returned to the system.
double heapInUseMiB();

// Hands the allocator's free memory back to the system (malloc_trim) and then measures residentMiB():
// the memory the process still uses, without what glibc keeps cached in its arenas after a peak.
double residentAfterTrimMiB();
