// SPDX-License-Identifier: MIT
#pragma once
// FormSink: a run shown on a form, as the main window shows it: "indice max"
// and the time box refreshed as the search reports them, the counters handed
// to a form that shows them as the run goes, and the squares
// numbered and emptied one by one while the live display is on and the form
// draws live. The window and the headless form both go through it.

#include <atomic>
#include <cstdint>

#include "board/module1.h"
#include "search/search_sink.h"
#include "ui/form_logic.h"
#include "ui/form_ops.h"

namespace pdc {

class FormSink final : public SearchSink {
public:
    // live: the squares are drawn as the knight moves. The observers, held
    // for as long as the run, hear every time tick and may stop the run at
    // one (FormLogic's RunObservers).
    FormSink(Module1& state, FormOps& ui, bool live, const RunObservers& observers)
        : state_(state), ui_(ui), live_(live), observers_(observers) {}

    void new_highest(int step) override;
    bool tick(std::uint64_t avance, std::uint64_t recule) override;
    bool stop_pending() const override {
        return observers_.interrupt != nullptr &&
               observers_.interrupt->load(std::memory_order_relaxed);
    }
    bool draws_live() const override { return live_; }
    void square_shown(int n, int step) override;
    void square_cleared(int n) override;

private:
    Module1& state_;
    FormOps& ui_;
    const bool live_;
    const RunObservers& observers_;
};

}  // namespace pdc
