// SPDX-License-Identifier: MIT
#pragma once
// SearchSink: what a run tells whoever started it while it goes, the way a
// chess engine reports to its front end. The search never draws anything
// itself; the window logic turns these calls into the refreshes of its boxes
// and squares, the companion command and the tests into whatever they need.
//
// The calls come on the thread that started the run, in the order the
// square-by-square search makes them, however the run is shared out.

#include <cstdint>

namespace pdc {

class SearchSink {
public:
    SearchSink() = default;
    SearchSink(const SearchSink&) = delete;
    SearchSink& operator=(const SearchSink&) = delete;
    virtual ~SearchSink() = default;

    // The head stands on step `step`, higher than any step reached before.
    virtual void new_highest(int step) = 0;
    // The iteration of forward attempt `avance`, a multiple of 8000, has
    // ended, with `recule` steps back made by then (in a run shared out, by
    // the end of the stretch of attempts taken back in order with it). False
    // asks the run to stop there: it then ends marked as stopped by the sink
    // (unless that very attempt reached the target).
    virtual bool tick(std::uint64_t avance, std::uint64_t recule) = 0;

    // True when the next tick will answer false: a shared run then ends its
    // sharing at once rather than at a tick far ahead of the one that a
    // single walk would make next. May be called from the run's thread at
    // any time.
    virtual bool stop_pending() const { return false; }

    // Whether the squares are drawn as the knight moves. Only then do the two
    // calls below come; a run that draws nothing live is also the faster one.
    virtual bool draws_live() const = 0;
    // Square n is now on the path with step `step`.
    virtual void square_shown(int n, int step) = 0;
    // Square n has been left free again.
    virtual void square_cleared(int n) = 0;
};

// A sink that shows nothing and never stops a run: for a run whose result is
// all that counts.
class QuietSink final : public SearchSink {
public:
    void new_highest(int) override {}
    bool tick(std::uint64_t, std::uint64_t) override { return true; }
    bool draws_live() const override { return false; }
    void square_shown(int, int) override {}
    void square_cleared(int) override {}
};

}  // namespace pdc
