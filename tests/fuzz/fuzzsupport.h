#pragma once

// Shared by the fuzzing targets: the program's readers log through Qt's message handler (invalid JSON
// is printed whole); at millions of inputs that output is noise, so it is dropped.

#include <QtGlobal>

#include <cstddef>
#include <cstdint>

namespace FuzzSupport {
inline void quietQtMessages()
{
    static const bool installed = [] {
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
        return true;
    }();
    (void)installed;
}

// Aborts (a finding for libFuzzer) when an invariant of a reader does not hold.
inline void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}
} // namespace FuzzSupport
