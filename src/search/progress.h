// SPDX-License-Identifier: MIT
#pragma once
// Progress: what the bitboard loops report as a run goes, through the sink: a
// new highest step when the head reaches one and the time tick at every
// 8000th attempt, with the watch marks that let a loop skip both tests while
// neither can be due. A tick the sink answers with "stop" makes every later
// look at the count due at once, and stepped() then tells the loop to stop.
//
// A loop reports each iteration (moved_to, stepped); the parallel search,
// which learns the counts of whole subtrees at a time, reports a stretch of
// attempts at once (reach, advance_to) and gets the same calls in the same
// order.

#include <algorithm>
#include <cstdint>

#include "search/search_sink.h"

namespace pdc {

class Progress {
public:
    static constexpr std::uint64_t kRefreshEvery = 8000;

    Progress(SearchSink& sink, int target, std::uint64_t avance, std::uint64_t max_attempts,
             int max_index)
        : sink_(sink),
          target_(target),
          max_attempts_(max_attempts),
          next_refresh_(avance - avance % kRefreshEvery + kRefreshEvery),
          max_index_(max_index) {
        update();
    }

    // Below this step and this attempt count nothing needs showing.
    int watch() const { return watch_; }
    std::uint64_t quiet_below() const { return quiet_below_; }
    // The highest step reported so far (or the one the run started with).
    int max_index() const { return max_index_; }
    // The sink asked the run to stop.
    bool stop_asked() const { return stop_; }
    // The sink will ask the run to stop at the next time tick.
    bool stop_pending() const { return !stop_ && sink_.stop_pending(); }

    void set_limit(std::uint64_t max_attempts) {
        max_attempts_ = max_attempts;
        update();
    }
    // Keeps, for each new highest step d from here on, the attempt that first
    // reached it in first_reach[d] (a subtree worked elsewhere tells them so).
    void keep_first_reach(std::uint64_t* first_reach) { first_reach_ = first_reach; }

    // The end of an iteration whose move reached step depth; true when that
    // is the target.
    // recule: the steps back made by the end of that iteration.
    bool moved_to(int depth, std::uint64_t avance, std::uint64_t recule) {
        if (depth >= watch_) {
            if (depth > max_index_) {
                show_max_index(depth, avance);
                update();
            }
            if (depth >= target_) {
                if (avance == next_refresh_) show_time(avance, recule);
                return true;
            }
        }
        stepped(avance, recule);
        return false;
    }
    // The end of any other iteration; false once the run is to stop.
    bool stepped(std::uint64_t avance, std::uint64_t recule) {
        if (avance == next_refresh_) [[unlikely]] {
            next_refresh_ += kRefreshEvery;
            show_time(avance, recule);
            update();
        }
        return !stop_;
    }

    // Every iteration up to attempt avance has ended, with recule steps back
    // made by then (the ticks of the stretch are told that count).
    void advance_to(std::uint64_t avance, std::uint64_t recule) {
        while (next_refresh_ <= avance) {
            show_time(next_refresh_, recule);
            next_refresh_ += kRefreshEvery;
        }
        update();
    }
    // The iteration of attempt avance reached step depth: "indice max" is
    // shown before that iteration's time refresh, as a loop shows it. recule:
    // the steps back known before that iteration.
    void reach(int depth, std::uint64_t avance, std::uint64_t recule) {
        if (depth <= max_index_) return;
        advance_to(avance - 1, recule);
        show_max_index(depth, avance);
        update();
    }

private:
    [[gnu::noinline]] void show_max_index(int reached, std::uint64_t avance) {
        max_index_ = reached;
        if (first_reach_ != nullptr) first_reach_[reached] = avance;
        sink_.new_highest(reached);
    }
    [[gnu::noinline]] void show_time(std::uint64_t avance, std::uint64_t recule) {
        // Once a stop is asked, the run only winds down: no more ticks.
        if (!stop_ && !sink_.tick(avance, recule)) stop_ = true;
    }
    void update() {
        watch_ = std::min(target_, max_index_ + 1);
        quiet_below_ = stop_ ? 0 : std::min(max_attempts_, next_refresh_ - 1);
    }

    SearchSink& sink_;
    const int target_;
    std::uint64_t max_attempts_;
    std::uint64_t next_refresh_;
    int max_index_;
    bool stop_ = false;
    int watch_ = 0;
    std::uint64_t quiet_below_ = 0;
    std::uint64_t* first_reach_ = nullptr;
};

}  // namespace pdc
