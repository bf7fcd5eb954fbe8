#pragma once
// Module1: the whole state of one program run and the procedures that work on
// it: the board of 65 squares, the move and neighbour tables, the counters and
// flags, the statistics of the last run with live display, the board set-up,
// the search, the replay and the main window's handlers that drive them.
//
// There is no global state: a window (or a headless form) owns one Module1 and
// is the FormOps through which it shows what it does.

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "board/ccase.h"
#include "board/supervision.h"
#include "form/form_ops.h"

namespace pdc {

struct KnightMove {
    std::int16_t dligne = 0;
    std::int16_t dcolonne = 0;
};

inline constexpr int kSquares = 64;
inline constexpr std::int16_t kSentinel = 64;
inline constexpr std::int16_t kNotEntered = -77;
inline constexpr std::int16_t kEndOfRow = -1;

using NeighbourRow = std::array<std::int16_t, 9>;

class SearchPool;

// How a long run of the search is shared out over the helper threads. Only
// the speed depends on it, never a result.
struct SearchSharing {
    // Attempts made on this thread alone before the helpers join in.
    std::uint64_t alone_for = std::uint64_t{1} << 20;
    // The subtrees handed out to the helpers start at this step.
    int split_depth = 40;
    // The same with the dead-end test, which leaves far fewer attempts below
    // a step: higher up, so that a subtree is still worth handing out.
    int detect_split_depth = 34;
};

class Module1 {
public:
    explicit Module1(FormOps& ui);
    ~Module1();
    Module1(const Module1&) = delete;
    Module1& operator=(const Module1&) = delete;

    FormOps& ui() const { return ui_; }

    // Board, squares 0..63 and the sentinel 64.
    std::array<CcaseNB, 65> cases{};
    std::array<KnightMove, 8> moves{};
    std::array<NeighbourRow, 65> nb{};

    // Run state.
    double avance = 0.0;
    double recule = 0.0;
    double t_start = 0.0;
    double t_elapsed = 0.0;
    std::int16_t detect_flag = 0;
    std::int16_t gradient_flag = 0;
    std::int16_t max_index = 0;
    std::int16_t realtime_flag = 0;
    std::int32_t delay_ms = 0;
    supervision run_stats;

    // For scripted runs: a run gives up once avance reaches this many forward
    // attempts (negative: no limit). The window never sets it.
    double attempt_limit = -1.0;
    // Set by search_tour when the attempt limit, not the target, ended the run.
    bool stopped_by_limit = false;
    // Set by search_tour when the start square ran out of moves.
    bool start_exhausted = false;

    // Threads that share out long runs of the search, this one
    // included; 0 or 1: no helper. form_load starts one per processor, at
    // most eight, so that no run has to start a thread.
    void set_search_threads(unsigned threads);
    unsigned search_threads() const;
    SearchPool* search_pool() const { return pool_.get(); }
    SearchSharing search_sharing;

    // Rebuilds the tables and resets the run (also loads the option dialogs).
    void init_board();
    // Reorders rows 0..63 of nb by ascending accessibility (stable).
    void order_by_accessibility();
    // Runs the search from start, already marked as step 1, to the target.
    void search_tour(std::int16_t start);
    // Early dead-end test for a move out of square s; -1 when it cuts a free
    // square off (counts restored), 0 when not (counts of s's neighbours lowered).
    std::int16_t check_isolation(std::int16_t s);
    // Shows the counters, time and objective, then draws the tour on board
    // (squares 0..63 are read) step by step.
    void replay_tour(double av, double rec, double elapsed, std::int16_t objective,
                     std::span<const CcaseNB> board);

    // Handlers of the main window.
    void form_load();
    void reset_click();
    void command1_click();
    void label1_click(std::int16_t index);
    void progress_click();

private:
    FormOps& ui_;
    std::unique_ptr<SearchPool> pool_;
};

// Back colour of the square of step c in the replay's gradient.
Colour gradient_colour(int c);

}  // namespace pdc
