// SPDX-License-Identifier: MIT
#pragma once
// FormLogic: the main window's logic without a toolkit. It holds the run
// state of one window (a Module1) and the handlers that drive it: Load,
// Reset, the square click, "Begin simulation", "Progression", and the replay.
// It reads its inputs from the form, hands them to the search as values,
// shows the run through a FormSink and takes the run's result back. The
// window reads the state and changes the display options through it.
//
// It also owns the helper threads that share out long runs, started once so
// that no run has to start a thread.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "board/module1.h"
#include "search/search_tour.h"
#include "ui/form_ops.h"

namespace pdc {

class SharedSearch;

class FormLogic {
public:
    explicit FormLogic(FormOps& ui);
    ~FormLogic();
    FormLogic(const FormLogic&) = delete;
    FormLogic& operator=(const FormLogic&) = delete;

    FormOps& ui() const { return ui_; }

    // The run state: the board, the tables, the counters and run_stats.
    const Module1& state() const { return state_; }
    // The same for a test or a tool that prepares a board by hand before
    // search_tour.
    Module1& mutable_state() { return state_; }

    // What the display options dialog sets: the replay's gradient (1 on)
    // and the pause after each replay step, in milliseconds.
    void set_gradient_flag(std::int16_t flag) { state_.gradient_flag = flag; }
    void set_delay_ms(std::int32_t ms) { state_.delay_ms = ms; }

    // Handlers of the main window.
    void form_load();
    void reset_click();
    void command1_click();
    void label1_click(std::int16_t index);
    void progress_click();

    // init_board on this form: loads the option dialogs, reads the ordering
    // box, sets the board up and shows zero counters and time.
    void init_board();
    // Reads the options and the target from the form and runs the search
    // from start, already marked as step 1; then the end of the run: the
    // board, counters and time with live display, else the replay.
    void search_tour(std::int16_t start);
    // Shows the counters (as the decimal texts given), time and objective,
    // then draws the tour on board (squares 0..63 are read) step by step.
    void replay_tour(std::string_view av, std::string_view rec, double elapsed,
                     std::int16_t objective, std::span<const CcaseNB> board);

    // Goes on with a run that stopped, from the board it left and in (the
    // head, its first slot, the counters, the target and the test), with the
    // "Objectif" text it had and the time it has taken so far (a fraction
    // of a day); then ends it as search_tour does.
    void resume_run(const Board& cases, const SearchInput& in, std::string_view objectif,
                    double elapsed_before);

    // What the last search_tour gave, as the search handed it back.
    const RunResult& last_run() const { return last_run_; }

    // For scripted runs: a run gives up once avance reaches this many forward
    // attempts. The window never sets it.
    std::optional<std::uint64_t> attempt_limit;
    // For scripted runs: when set and true at a time tick, the run stops
    // there (a Ctrl-C in the companion command). May be set from a signal
    // handler.
    const std::atomic<bool>* interrupt = nullptr;
    // For scripted runs: called at each time tick, once the time box is
    // refreshed, with the forward attempts made so far (the companion
    // command's progress line). Nothing the run gives depends on it.
    std::function<void(std::uint64_t avance)> on_tick;
    // For scripted runs: asked at each time tick, after on_tick; false stops
    // the run there as an interrupt does (the companion command stops a run
    // to write its checkpoint, and goes on with it).
    std::function<bool(std::uint64_t avance)> keep_going;

    // Threads that share out long runs, this one included; 0 or 1: no
    // helper. form_load starts as many as the processors this process may
    // use (default_search_threads), unless some were set already.
    void set_search_threads(unsigned threads);
    // Or whatever else shares them out (the ranks of an MPI job).
    void set_shared_search(std::unique_ptr<SharedSearch> shared);
    // The threads that work a long run, over every rank of an MPI job.
    unsigned search_threads() const;
    SharedSearch* shared_search() const { return shared_.get(); }
    SearchSharing search_sharing;

private:
    FormOps& ui_;
    Module1 state_;
    // Reads nothing more from the form: runs in from the board and ends the
    // run as search_tour does.
    void run_and_end(const SearchInput& in);

    std::unique_ptr<SharedSearch> shared_;
    bool threads_chosen_ = false;  // set_search_threads was called
    RunResult last_run_;
};

// Back colour of the square of step c in the replay's gradient.
Colour gradient_colour(int c);

}  // namespace pdc
