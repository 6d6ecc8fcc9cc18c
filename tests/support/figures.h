#pragma once

#include <cstdio>

// Prints one line of measured figures (messages sent, memory, times) straight to standard output:
// the test log's message limit (QtTest stops after 2 000 lines of a chatty engine) must not swallow
// them. printf format. Figures are printed, never asserted as times.
template <typename... Args>
void figure(const char *format, Args... args)
{
    std::printf(format, args...);
    std::printf("\n");
    std::fflush(stdout);
}
