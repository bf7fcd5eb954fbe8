// SPDX-License-Identifier: MIT
#pragma once
// SharedSearch: whatever shares a long run of a bitboard walk out and gives
// back exactly what the walk makes on one thread: the helper threads of this
// process (SearchPool), or the ranks of an MPI job, each with its own
// threads (src/mpi). The kernel hands it the walk once the run draws nothing
// live; what it gives back (the walk where it stopped, the reports through
// progress, in order) is the same whoever shares it.

#include <cstdint>

#include "search/plain_walk.h"

namespace pdc {

class Progress;
struct SearchSharing;

class SharedSearch {
public:
    SharedSearch() = default;
    SharedSearch(const SharedSearch&) = delete;
    SharedSearch& operator=(const SharedSearch&) = delete;
    virtual ~SharedSearch() = default;

    // The threads the work goes to, this one included (over every rank for
    // an MPI job): what a progress line tells.
    virtual unsigned workers() const = 0;

    // Runs w on as plain::walk (detect::walk when detect) would, with the
    // rows numbered when numbered is not null, and with the same reports
    // through progress.
    virtual plain::Stop run(plain::Walk& w, Progress& progress, int target,
                            std::uint64_t max_attempts, const SearchSharing& sharing, bool detect,
                            const plain::NumberedRows* numbered) = 0;
};

}  // namespace pdc
