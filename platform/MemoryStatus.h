#pragma once
// How much memory the system can still give this process, for refusing work that could not fit
// before it starts (Linux overcommits, so an allocation alone does not tell).
#include <cstdint>

// MemAvailable plus free swap, in bytes; -1 when the system does not say.
int64_t AvailableMemoryBytes();
