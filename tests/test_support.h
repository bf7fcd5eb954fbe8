// SPDX-License-Identifier: MIT
#pragma once
// Small helpers shared by the engine tests: a headless run from a start
// square with given options, asked of the window logic as the command asks.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "ui/headless_form.h"

namespace test_support {

struct RunSetup {
    int start = 0;
    std::string target = "55";
    bool detection = true;
    bool ordering = true;
    bool realtime = true;
    std::optional<std::uint64_t> attempt_limit = std::nullopt;
    bool draw_each_step = false;  // keep the live display's captions step by step
};

// The run a setup asks for.
inline pdc::RunRequest request_of(const RunSetup& s) {
    return {.start = s.start,
            .target = s.target,
            .detection = s.detection,
            .ordering = s.ordering,
            .live_display = s.realtime,
            .attempt_limit = s.attempt_limit};
}

// A form after its Load handler, with its controls set to the given options
// as a user would set them, not yet run.
inline std::unique_ptr<pdc::HeadlessForm> loaded_form(const RunSetup& s) {
    auto form = std::make_unique<pdc::HeadlessForm>();
    form->clock = [] { return 0.5; };
    form->live_squares = s.draw_each_step;
    form->setCheckValue(pdc::CheckBox::EarlyDetection, s.detection ? 1 : 0);
    form->setCheckValue(pdc::CheckBox::Ordering, s.ordering ? 1 : 0);
    form->logic().form_load();
    form->setCheckValue(pdc::CheckBox::LiveDisplay, s.realtime ? 1 : 0);
    form->setText(pdc::TextBox::Target, s.target);
    form->logic().label1_click(static_cast<std::int16_t>(s.start));
    return form;
}

// Sets every count to what the dead-end test keeps between two moves on a
// board prepared by hand: the square's neighbours that are free or the head.
inline void recount(pdc::Module1& m, int head) {
    for (std::size_t n = 0; n < 64; ++n) {
        std::int16_t count = 0;
        for (std::size_t k = 0; m.nb[n][k] != pdc::kEndOfRow; ++k) {
            const auto x = static_cast<std::size_t>(m.nb[n][k]);
            count += m.cases[x].free == pdc::kTrue || static_cast<int>(x) == head;
        }
        m.cases[n].nborigine = count;
    }
}

// A board set up with the ordering on or off, start marked as step 1, as
// "Begin simulation" leaves it for the search.
inline pdc::Module1 start_board(int start, bool ordering) {
    pdc::Module1 m;
    pdc::init_board(m, pdc::BoardSetup{.ordering = ordering});
    pdc::CcaseNB& sq = m.cases[static_cast<std::size_t>(start)];
    sq.origine = -1;
    sq.contrainte = 0;
    sq.free = pdc::kFalse;
    sq.index = 1;
    return m;
}

// The same form after the run of the setup, followed by observers.
inline std::unique_ptr<pdc::HeadlessForm> run_form(const RunSetup& s,
                                                   const pdc::RunObservers& observers = {}) {
    auto form = loaded_form(s);
    form->logic().run(request_of(s), observers);
    return form;
}

}  // namespace test_support
