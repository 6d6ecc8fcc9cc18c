#pragma once

#include <QtGlobal>

// Resident memory (VmRSS of /proc/<pid>/status) in MiB; this process when pid is 0. 0 when unknown.
// For the figures the attack tests print; never asserted as a bound inside the test command.
double residentMiB(qint64 pid = 0);
