#pragma once
// Progress: what the bitboard loops show on the form as a run goes, "indice
// max" when the head reaches a new highest step and the time at every 8000th
// attempt, with the watch marks that let a loop skip both tests while neither
// can be due.
//
// A loop reports each iteration (moved_to, stepped); the parallel search,
// which learns the counts of whole subtrees at a time, reports a stretch of
// attempts at once (reach, advance_to) and gets the same calls in the same
// order.

#include <algorithm>
#include <cstdint>

#include "board/module1.h"
#include "form/convert.h"

namespace pdc {

class Progress {
public:
    static constexpr std::uint64_t kRefreshEvery = 8000;

    Progress(Module1& m, int target, std::uint64_t avance, std::uint64_t max_attempts)
        : m_(m),
          target_(target),
          max_attempts_(max_attempts),
          next_refresh_(avance - avance % kRefreshEvery + kRefreshEvery) {
        update();
    }

    // Below this step and this attempt count nothing needs showing.
    int watch() const { return watch_; }
    std::uint64_t quiet_below() const { return quiet_below_; }
    // The highest step reached so far ("indice max").
    int max_index() const { return m_.max_index; }

    void set_limit(std::uint64_t max_attempts) {
        max_attempts_ = max_attempts;
        update();
    }

    // The end of an iteration whose move reached step depth; true when that
    // is the target.
    bool moved_to(int depth, std::uint64_t avance) {
        if (depth >= watch_) {
            if (depth > m_.max_index) {
                show_max_index(depth);
                update();
            }
            if (depth >= target_) {
                if (avance == next_refresh_) show_time();
                return true;
            }
        }
        stepped(avance);
        return false;
    }
    // The end of any other iteration.
    void stepped(std::uint64_t avance) {
        if (avance == next_refresh_) [[unlikely]] {
            next_refresh_ += kRefreshEvery;
            update();
            show_time();
        }
    }

    // Every iteration up to attempt avance has ended.
    void advance_to(std::uint64_t avance) {
        while (next_refresh_ <= avance) {
            next_refresh_ += kRefreshEvery;
            show_time();
        }
        update();
    }
    // The iteration of attempt avance reached step depth: "indice max" is
    // shown before that iteration's time refresh, as a loop shows it.
    void reach(int depth, std::uint64_t avance) {
        if (depth <= m_.max_index) return;
        advance_to(avance - 1);
        show_max_index(depth);
        update();
    }

private:
    [[gnu::noinline]] void show_max_index(int reached) {
        m_.max_index = static_cast<std::int16_t>(reached);
        m_.ui().setText(TextBox::Text1, to_text(m_.max_index));
        m_.ui().refreshText(TextBox::Text1);
    }
    [[gnu::noinline]] void show_time() {
        m_.t_elapsed = m_.ui().timeOfDay() - m_.t_start;
        m_.ui().setText(TextBox::Temps, time_text(m_.t_elapsed));
        m_.ui().refreshText(TextBox::Temps);
    }
    void update() {
        watch_ = std::min(target_, m_.max_index + 1);
        quiet_below_ = std::min(max_attempts_, next_refresh_ - 1);
    }

    Module1& m_;
    const int target_;
    std::uint64_t max_attempts_;
    std::uint64_t next_refresh_;
    int watch_ = 0;
    std::uint64_t quiet_below_ = 0;
};

}  // namespace pdc
