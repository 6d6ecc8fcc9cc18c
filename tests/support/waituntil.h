#pragma once

#include <functional>

// Spins the event loop (so queued signals from the engine and replies arrive) until the condition
// holds; false when timeoutMs passed first. Test thread.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs);
