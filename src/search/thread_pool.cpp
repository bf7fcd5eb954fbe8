// SPDX-License-Identifier: MIT
#include "search/thread_pool.h"

#include "search/parallel_search.h"

namespace pdc {

std::unique_ptr<SharedSearch> make_thread_pool(unsigned threads) {
    // Zero must return here too: threads - 1 is unsigned and would wrap round to a huge helper
    // count.
    if (threads <= 1) return nullptr;
    auto pool = std::make_unique<SearchPool>(threads - 1);
    if (pool->helpers() == 0) return nullptr;
    return pool;
}

}  // namespace pdc
