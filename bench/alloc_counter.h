// SPDX-License-Identifier: MIT
#pragma once
// A process-wide count of heap allocations (operator new), so that a
// benchmark can show how many happen inside the search loop.

#include <atomic>

namespace bench {
extern std::atomic<long> g_allocations;
}
