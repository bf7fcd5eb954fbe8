// SPDX-License-Identifier: MIT
#include "search/subtree.h"

#include "search/progress.h"
#include "search/shared_search.h"

namespace pdc {

namespace {

// Works one subtree in a single call and turns the walk's final state into a SubtreeResult.
// work_subtree picks the walk kind at run time and calls work_with, which sets up the walk at the
// job's root, runs it here or through shared, then copies the outcome. The caller's out is written
// both during the walk (first_reach) and after it (the rest).
template <bool Detect, class Rows>
bool work_with(const SubtreeJob& job, int target, const Rows& rows,
               const plain::NumberedRows* numbered, std::uint64_t pause_at, SharedSearch* shared,
               const SearchSharing& sharing, SearchSink& sink, SubtreeResult& out,
               PausedPath& paused) {
    plain::Walk w;
    subtree::start_walk<Detect>(job, rows, w);
    // Only what is deeper than the root is news, and its first attempt is kept.
    Progress progress(sink, target, 0, pause_at, job.depth);
    progress.keep_first_reach(out.first_reach);
    const plain::Stop stop =
        shared != nullptr ? shared->run(w, progress, target, pause_at, sharing, Detect, numbered)
                          : subtree::walk_on<Detect>(w, rows, progress, pause_at);
    // Limit has two causes: the sink asked to stop, or pause_at was reached. Only the second gives
    // a result, so stop_asked is looked at before the rest of out is filled.
    if (stop == plain::Stop::Limit && progress.stop_asked()) return false;
    const SubtreeResult::End end = stop == plain::Stop::Target      ? SubtreeResult::End::Reached
                                   : stop == plain::Stop::Exhausted ? SubtreeResult::End::Failed
                                                                    : SubtreeResult::End::Paused;
    subtree::result_of(w, end, progress.max_index(), Detect, out);
    // SubtreeResult holds only the head's state, so a pause also needs the squares and slots left
    // along the path.
    if (end == SubtreeResult::End::Paused) subtree::keep_path(w, job.depth, Detect, paused);
    return true;
}

}  // namespace

bool work_subtree(const SubtreeJob& job, int target, bool detect,
                  const plain::NumberedRows* numbered, std::uint64_t pause_at, SharedSearch* shared,
                  const SearchSharing& sharing, SearchSink& sink, SubtreeResult& out,
                  PausedPath& paused) {
    // The type of d carries the detect choice, so the walk is compiled for each kind without
    // testing it at every attempt.
    return plain::with_walk_kind(detect, numbered, [&](auto d, const auto& rows) {
        return work_with<decltype(d)::value>(job, target, rows, numbered, pause_at, shared, sharing,
                                             sink, out, paused);
    });
}

}  // namespace pdc
