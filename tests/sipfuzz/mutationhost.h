#pragma once

#include <QtGlobal>

#include <array>

// The engine under attack, in a process of its own so that the campaign outlives a crash and can
// start it again: a SipPhone registered at the campaign's kamailio as 1001, on temporary directories
// (EngineFixture). It declines every call that rings at once and prints, on standard output:
//   "engine-port <port>"          once the engine is registered and listens;
//   "rang <caller name>"           for every call that rang;
//   "heap <n> <name>=<bytes> ..."  on SIGUSR1 (the n-th such request): the allocator's own figures
//                                  (allocated, active, metadata, resident, mapped, retained), or
//                                  "heap <n> none" on an allocator without them.
// Runs until SIGTERM or SIGINT; exits 0 then, 1 when the engine did not start or register.
int runMutationHost(quint16 registrarPort);

// The allocator's figures of a "heap" line, in the order printed (jemalloc's stats.<name>).
inline constexpr std::array<const char *, 6> kHeapFigureNames{"allocated", "active", "metadata", "resident", "mapped", "retained"};
