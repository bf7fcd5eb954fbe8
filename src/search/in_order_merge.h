// SPDX-License-Identifier: MIT
#pragma once
// InOrderMerge: the results of a shared search's subtrees taken back strictly
// in the order a single walk makes them. It adds up the counters, makes the
// reports ("indice max", the time ticks) through the run's Progress in the
// order a single walk makes them, and keeps, for every field the subtrees
// write, the value of the latest write and which subtree made it, so that the
// walk above the split depth can be given the writes that are later than its
// own.

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "search/progress.h"
#include "search/skeleton.h"
#include "search/subtree.h"

namespace pdc {

class InOrderMerge {
public:
    InOrderMerge(Progress& progress, std::uint64_t avance, std::uint64_t recule)
        : progress_(progress), avance_(avance), recule_(recule) {
        std::fill(std::begin(entry_), std::end(entry_), -1);
        std::fill(std::begin(move_), std::end(move_), -1);
        std::fill(std::begin(accept_), std::end(accept_), -1);
    }

    std::uint64_t avance() const { return avance_; }
    // Subtrees taken so far.
    std::uint64_t merged() const { return merged_; }

    // The gap before a subtree (or after the last one): the attempts and
    // steps back made above the split depth.
    void take_gap(std::uint64_t avance, std::uint64_t recule) {
        avance_ += avance;
        recule_ += recule;
        progress_.advance_to(avance_, recule_);
    }

    // The next subtree in order, with its gap. A subtree that reached the
    // target or paused is the last one taken.
    void take(const SubtreeJob& job, const SubtreeResult& s) {
        take_gap(job.gap_avance, job.gap_recule);
        for (int d = job.depth + 1; d <= s.max_depth; ++d)
            progress_.reach(d, avance_ + s.first_reach[d], recule_);
        avance_ += s.avance;
        recule_ += s.recule;
        progress_.advance_to(avance_, recule_);
        const auto stamp = static_cast<std::int64_t>(merged_);
        for (std::uint64_t e = s.entered; e != 0; e &= e - 1) {
            const int n = plain::lowest(e);
            origine_[n] = s.origine[n];
            index_[n] = s.index[n];
            entry_[n] = stamp;
        }
        for (std::uint64_t e = s.moved; e != 0; e &= e - 1) {
            const int n = plain::lowest(e);
            destination_[n] = s.destination[n];
            move_[n] = stamp;
        }
        for (std::uint64_t e = s.accepted; e != 0; e &= e - 1) {
            const int n = plain::lowest(e);
            accepted_[n] = s.accepted_to[n];
            accept_[n] = stamp;
        }
        ++merged_;
    }

    // Gives k (the walk above the split depth as it stood after some number
    // of subtrees) the subtrees' writes that are later than its own, and the
    // counters taken so far. A stamp is never negative, so "none" never wins.
    void apply(SkeletonState& k) const {
        for (int n = 0; n < 64; ++n) {
            if (entry_[n] >= static_cast<std::int64_t>(k.entry_stamp[n])) {
                k.w.origine[n] = origine_[n];
                k.w.index[n] = index_[n];
            }
            if (move_[n] >= static_cast<std::int64_t>(k.move_stamp[n]))
                k.w.destination[n] = destination_[n];
            if (accept_[n] >= static_cast<std::int64_t>(k.accept_stamp[n]))
                k.w.accepted[n] = accepted_[n];
        }
        k.w.avance = avance_;
        k.w.recule = recule_;
    }

private:
    Progress& progress_;
    std::uint64_t avance_;
    std::uint64_t recule_;
    std::uint64_t merged_ = 0;
    // The latest write of each field made by the subtrees, and which subtree
    // made it (-1: none).
    int origine_[64]{}, index_[64]{}, destination_[64]{}, accepted_[64]{};
    std::int64_t entry_[64], move_[64], accept_[64];
};

}  // namespace pdc
