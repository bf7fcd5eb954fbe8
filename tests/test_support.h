// SPDX-License-Identifier: MIT
#pragma once
// Small helpers shared by the engine tests: a headless run from a start
// square with given options, asked of the window logic as the command asks.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <iomanip>
#include <memory>
#include <optional>
#include <sstream>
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

// One field of the squares of two boards, as two 8×8 grids side by side (the
// row labelled 8 on top, the squares that differ starred), when it differs
// on any of the first count squares; the squares past 63 on a line each.
template <class Want, class Got, class Field>
void print_if_differs(const char* name, const Want& want, const Got& got, std::size_t count,
                      Field field, std::ostream& out) {
    const auto differs = [&](std::size_t n) { return field(want[n]) != field(got[n]); };
    bool any = false;
    for (std::size_t n = 0; n < count; ++n) any = any || differs(n);
    if (!any) return;
    out << "\n" << name << " (expected | got):\n";
    for (std::size_t row = 8; row-- > 0;) {
        out << row + 1 << ' ';
        for (std::size_t n = row * 8; n < row * 8 + 8; ++n) out << std::setw(5) << field(want[n]);
        out << "   |";
        for (std::size_t n = row * 8; n < row * 8 + 8; ++n)
            out << std::setw(5) << field(got[n]) << (differs(n) ? '*' : ' ');
        out << '\n';
    }
    out << "  ";
    for (char column = 'a'; column <= 'h'; ++column) out << std::setw(5) << column;
    out << "    ";
    for (char column = 'a'; column <= 'h'; ++column) out << std::setw(5) << column << ' ';
    out << '\n';
    for (std::size_t n = 64; n < count; ++n)
        if (differs(n))
            out << "square " << n << ": " << field(want[n]) << " | " << field(got[n]) << '\n';
}

// Whether the first count squares of two boards (of the program, or of the
// literal implementation) hold the same fields a search writes; when not,
// the message shows each field that differs on both boards.
template <class Want, class Got>
::testing::AssertionResult same_board(const Want& want, const Got& got, std::size_t count = 64) {
    std::ostringstream out;
    print_if_differs(
        "free", want, got, count, [](const auto& c) { return int{c.free}; }, out);
    print_if_differs(
        "index", want, got, count, [](const auto& c) { return int{c.index}; }, out);
    print_if_differs(
        "origine", want, got, count, [](const auto& c) { return int{c.origine}; }, out);
    print_if_differs(
        "destination", want, got, count, [](const auto& c) { return int{c.destination}; }, out);
    print_if_differs(
        "contrainte", want, got, count, [](const auto& c) { return int{c.contrainte}; }, out);
    print_if_differs(
        "nborigine", want, got, count, [](const auto& c) { return int{c.nborigine}; }, out);
    if (out.str().empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the boards differ:" << out.str();
}

// A board set up with the ordering on or off, start marked as step 1, as
// "Begin simulation" leaves it for the search.
inline pdc::Module1 start_board(int start, bool ordering) {
    pdc::Module1 m;
    pdc::init_board(m, pdc::BoardSetup{.ordering = ordering});
    pdc::mark_start(m, start);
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
