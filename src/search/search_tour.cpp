// SPDX-License-Identifier: MIT
#include "search/search_tour.h"

#include <algorithm>

#include "search/search_kernel.h"

namespace pdc {

RunResult run_search(const Board& cases, const NeighbourTable& nb, const SearchInput& in,
                     SearchSink& sink, SharedSearch* shared) {
    SearchKernel kernel(cases, nb);
    SearchKernel::Outcome out;
    const bool live = sink.draws_live();
    if (in.detect) {
        out = live ? kernel.run<true, true>(in, sink, shared)
                   : kernel.run<true, false>(in, sink, shared);
    } else {
        out = live ? kernel.run<false, true>(in, sink, shared)
                   : kernel.run<false, false>(in, sink, shared);
    }
    RunResult r;
    r.target = in.target;
    r.cases = cases;
    kernel.store(r.cases);
    r.avance = out.avance;
    r.recule = out.recule;
    r.max_index = out.max_index;
    r.stopped_by_limit = out.stopped_by_limit;
    r.stopped_by_sink = out.stopped_by_sink;
    r.start_exhausted = out.start_exhausted;
    r.head = out.head;
    r.first_slot = out.first_slot;
    // The square the path starts from: the head, or the end of the path
    // behind it.
    r.path_start = in.start;
    for (int k = 0; k < kSquares && on_board(cases[static_cast<std::size_t>(r.path_start)].origine);
         ++k)
        r.path_start = cases[static_cast<std::size_t>(r.path_start)].origine;
    if (r.start_exhausted) {
        // The walk back never passes the start square; should the start square
        // itself run out of moves, the run ends there with the start square
        // kept on the path.
        r.cases[static_cast<std::size_t>(r.path_start)].free = kFalse;
    }
    // The path by step: each square on it holds its own step.
    for (int n = 0; n < kSquares; ++n) {
        const CcaseNB& sq = r.cases[static_cast<std::size_t>(n)];
        if (sq.free == kFalse && sq.index >= 1 && sq.index <= kSquares) {
            r.path[static_cast<std::size_t>(sq.index - 1)] = static_cast<std::int8_t>(n);
            r.length = std::max<int>(r.length, sq.index);
        }
    }
    return r;
}

}  // namespace pdc
