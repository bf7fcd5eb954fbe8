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
#include <string>
#include <string_view>

#include "board/module1.h"
#include "search/search_tour.h"
#include "ui/form_ops.h"

namespace pdc {

class SharedSearch;

// One run as the window's controls ask for it when "Begin simulation" is
// pressed; the command, the benchmarks and the tests give it as values.
struct RunRequest {
    int start = 0;  // the start square, 0 to 63
    // The "Objectif" text, read as the window reads it: a target out of 0 to
    // 64 runs to 32 and the box then shows "32".
    std::string target = "55";
    bool detection = true;     // "Détection précoce des blocages"
    bool ordering = true;      // "favoriser les cases excentrées"
    bool live_display = true;  // "affichage TR"
    // The run gives up once avance reaches this many forward attempts; the
    // window sets none.
    std::optional<std::uint64_t> attempt_limit = std::nullopt;
};

// Who follows one run, held for the length of that run only. Nothing the
// run gives depends on them, unless they stop it.
struct RunObservers {
    // When set and true at a time tick, the run stops there (a Ctrl-C in
    // the companion command). May be set from a signal handler.
    const std::atomic<bool>* interrupt = nullptr;
    // Called at each time tick, once the time box is refreshed, with the
    // forward attempts made so far (the companion command's progress line).
    std::function<void(std::uint64_t avance)> on_tick = nullptr;
    // Asked at each time tick, after on_tick; false stops the run there as
    // an interrupt does (the companion command stops a run to write its
    // checkpoint, and goes on with it).
    std::function<bool(std::uint64_t avance)> keep_going = nullptr;
};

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
    // "Begin simulation": the run its controls ask for (requested_run).
    void command1_click();
    void label1_click(std::int16_t index);
    void progress_click();

    // What the controls ask for now: the start square of the two lists (a
    // list without a selection counts as its first item), the target text
    // and the three boxes. The option dialogs are loaded first, as the run's
    // Reset loads them, so that their boxes are read as the run would read
    // them.
    RunRequest requested_run();

    // One run as "Begin simulation" makes it: the Reset with the request's
    // ordering, the clock started, the start square marked as step 1 in
    // red, then search_tour.
    void run(const RunRequest& request, const RunObservers& observers = {});

    // What "Reset" and "Progression" do, for a caller that clicks nothing:
    // the squares emptied and init_board; the last run replayed.
    void reset();
    void replay_last_run();

    // init_board on this form: loads the option dialogs, reads the ordering
    // box, sets the board up and shows zero counters and time.
    void init_board();
    // The run from request.start, already marked as step 1 on the board as
    // it stands (its tables are those of the last set-up: request.ordering
    // is not read here), with request.target in the "Objectif" box; then the
    // end of the run: the board, counters and time with live display, else
    // the replay.
    void search_tour(const RunRequest& request, const RunObservers& observers = {});
    // Shows the counters (as the decimal texts given), time and objective,
    // then draws the tour on board (squares 0..63 are read) step by step.
    void replay_tour(std::string_view av, std::string_view rec, double elapsed,
                     std::int16_t objective, std::span<const CcaseNB> board);

    // Goes on with a run that stopped, as the run made at once would have
    // gone on: the Reset with the request's ordering, the start shown red,
    // then the board it left and in (the head, its first slot, the counters,
    // the target and the test), with request.target in the "Objectif" box
    // and the time it has taken so far (a fraction of a day); then ends it
    // as search_tour does.
    void resume_run(const RunRequest& request, const Board& cases, const SearchInput& in,
                    double elapsed_before, const RunObservers& observers = {});

    // What the last run gave, as the search handed it back.
    const RunResult& last_run() const { return last_run_; }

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
    // The board set up with the given ordering; zero counters and time shown.
    void set_up_board(bool ordering);
    // The Reset of a run: the squares emptied, the option dialogs loaded,
    // the board set up with the given ordering.
    void reset_for(bool ordering);
    // Shows target in the "Objectif" box unless it holds it already.
    void show_target(const std::string& target);
    // Reads nothing more from the form: runs in from the board and ends the
    // run as search_tour does.
    void run_and_end(const SearchInput& in, const RunRequest& request,
                     const RunObservers& observers);
    // The end of a run with live display: the board, counters and time
    // shown, and run_stats set.
    void show_live_end();

    FormOps& ui_;
    Module1 state_;
    std::unique_ptr<SharedSearch> shared_;
    bool threads_chosen_ = false;  // set_search_threads was called
    RunResult last_run_;
};

// Back colour of the square of step c in the replay's gradient.
Colour gradient_colour(int c);

}  // namespace pdc
