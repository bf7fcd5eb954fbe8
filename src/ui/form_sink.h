// SPDX-License-Identifier: MIT
#pragma once
// FormSink: a run shown on a form, as the main window shows it: "indice max"
// and the time box refreshed as the search reports them, the counters handed
// to a form that shows them as the run goes, and the squares
// numbered and emptied one by one while the live display is on and the form
// draws live. The window and the headless form both go through it.

#include <atomic>
#include <cstdint>
#include <functional>

#include "board/module1.h"
#include "search/search_sink.h"
#include "ui/form_ops.h"

namespace pdc {

class FormSink final : public SearchSink {
public:
    using TickObserver = std::function<void(std::uint64_t avance)>;
    using TickAnswer = std::function<bool(std::uint64_t avance)>;

    // live: the squares are drawn as the knight moves. interrupt, when set,
    // stops the run at the first time tick that finds it true; on_tick, when
    // set and not empty, hears every time tick, and keep_going answers it
    // (false stops the run there too).
    FormSink(Module1& m, FormOps& ui, bool live, const std::atomic<bool>* interrupt = nullptr,
             const TickObserver* on_tick = nullptr, const TickAnswer* keep_going = nullptr)
        : m_(m),
          ui_(ui),
          live_(live),
          interrupt_(interrupt),
          on_tick_(on_tick),
          keep_going_(keep_going) {}

    void new_highest(int step) override;
    bool tick(std::uint64_t avance, std::uint64_t recule) override;
    bool stop_pending() const override {
        return interrupt_ != nullptr && interrupt_->load(std::memory_order_relaxed);
    }
    bool draws_live() const override { return live_; }
    void square_shown(int n, int step) override;
    void square_cleared(int n) override;

private:
    Module1& m_;
    FormOps& ui_;
    const bool live_;
    const std::atomic<bool>* const interrupt_;
    const TickObserver* const on_tick_;
    const TickAnswer* const keep_going_;
};

}  // namespace pdc
