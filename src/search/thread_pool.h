// SPDX-License-Identifier: MIT
#pragma once
// The one way a program of this project gets the helper threads of a long
// run: the window, the companion command and each rank of parcours-mpi ask
// here for a pool of so many threads, the calling one among them.

#include <memory>

#include "search/shared_search.h"

namespace pdc {

// What shares a run out over `threads` threads of this process (the calling
// one and threads - 1 helpers). None for a single thread, and none when not
// one helper could be started: a pool without helpers is no pool.
std::unique_ptr<SharedSearch> make_thread_pool(unsigned threads);

}  // namespace pdc
