// SPDX-License-Identifier: MIT
// The main window's handlers and the replay, written against FormOps only, so
// that the Qt window and the headless form run the very same code.

#include "ui/form_logic.h"

#include "form/convert.h"
#include "search/parallel_search.h"
#include "search/shared_search.h"
#include "search/thread_count.h"
#include "ui/form_sink.h"

namespace pdc {

namespace {
void clear_square_labels(FormOps& ui) {
    for (int n = 0; n < kSquares; ++n) {
        ui.setCaption(n, "");
        ui.setForeColor(n, kWhite);
        ui.setBackColor(n, kButtonFace);
    }
}

void select_start_square(FormOps& ui, int n) {
    const int column = n % 8;
    ui.setListIndex(ListBox::StartColumn, column);
    ui.setListIndex(ListBox::StartRow, (n - column) / 8);
}

void show_time(Module1& m, FormOps& ui) {
    m.t_elapsed = elapsed_between(m.t_start, ui.timeOfDay());
    ui.setText(TextBox::Time, time_text(m.t_elapsed));
    ui.refreshText(TextBox::Time);
}
}  // namespace

void FormSink::new_highest(int step) {
    m_.max_index = static_cast<std::int16_t>(step);
    ui_.setText(TextBox::MaxIndex, to_text(m_.max_index));
    ui_.refreshText(TextBox::MaxIndex);
}

bool FormSink::tick(std::uint64_t avance, std::uint64_t recule) {
    ui_.showRunningCounts(avance, recule);
    show_time(m_, ui_);
    if (on_tick_ && *on_tick_) (*on_tick_)(avance);
    const bool asked = keep_going_ != nullptr && *keep_going_ && !(*keep_going_)(avance);
    return !asked && (interrupt_ == nullptr || !interrupt_->load(std::memory_order_relaxed));
}

void FormSink::square_shown(int n, int step) {
    ui_.setCaption(n, to_text(step));
    ui_.refreshSquare(n);
}

void FormSink::square_cleared(int n) {
    ui_.setCaption(n, "");
    ui_.refreshSquare(n);
}

Colour gradient_colour(int c) {
    auto not_below_zero = [](int v) { return v < 0 ? 0 : v; };
    if (c <= 21) return rgb(0, 45 + 10 * c, 0);
    if (c <= 42) return rgb(0, not_below_zero(255 - 20 * (c - 21)), 45 + 10 * (c - 21));
    return rgb(45 + 10 * (c - 43), 0, not_below_zero(255 - 20 * (c - 43)));
}

FormLogic::FormLogic(FormOps& ui) : ui_(ui) {}

FormLogic::~FormLogic() = default;

void FormLogic::set_search_threads(unsigned threads) {
    threads_chosen_ = true;
    shared_.reset();
    if (threads <= 1) return;
    auto pool = std::make_unique<SearchPool>(threads - 1);
    // A pool that could start no helper at all is no pool.
    if (pool->helpers() > 0) shared_ = std::move(pool);
}

void FormLogic::set_shared_search(std::unique_ptr<SharedSearch> shared) {
    threads_chosen_ = true;
    shared_ = std::move(shared);
}

unsigned FormLogic::search_threads() const {
    return shared_ ? shared_->workers() : 1;
}

void FormLogic::init_board() {
    // The board floor builds the tables from values; what the window reads
    // and shows comes in the order the set-up has always made these calls:
    // the dialogs loaded, the ordering box read, the clock, the four boxes.
    ui_.loadOptionDialogs();
    BoardSetup setup;
    setup.ordering = ui_.checkValue(CheckBox::Ordering) == 1;
    setup.time_of_day = ui_.timeOfDay();
    pdc::init_board(state_, setup);
    ui_.setText(TextBox::Forward, to_text(state_.avance));
    ui_.setText(TextBox::Back, to_text(state_.recule));
    ui_.setText(TextBox::MaxIndex, "0");
    ui_.setText(TextBox::Time, "00:00:00");
}

void FormLogic::form_load() {
    if (!threads_chosen_) set_search_threads(default_search_threads());
    init_board();
    ui_.setText(TextBox::Target, "55");
    ui_.setCheckValue(CheckBox::LiveDisplay, 1);
}

void FormLogic::reset_click() {
    clear_square_labels(ui_);
    init_board();
}

void FormLogic::label1_click(std::int16_t index) {
    if (index < 0 || index >= kSquares) return;
    select_start_square(ui_, index);
}

void FormLogic::command1_click() {
    reset_click();
    state_.t_start = ui_.timeOfDay();
    int row = ui_.listIndex(ListBox::StartRow);
    int column = ui_.listIndex(ListBox::StartColumn);
    if (row < 0 || row > 7) row = 0;
    if (column < 0 || column > 7) column = 0;
    auto start = static_cast<std::int16_t>(row * 8 + column);
    CcaseNB& sq = state_.cases[static_cast<std::size_t>(start)];
    sq.origine = -1;
    sq.contrainte = 0;
    sq.free = kFalse;
    sq.index = 1;
    ui_.setForeColor(start, kRed);
    ui_.setCaption(start, "1");
    ui_.refreshSquare(start);
    search_tour(start);
}

void FormLogic::search_tour(std::int16_t start) {
    Module1& m = state_;
    m.detect_flag = static_cast<std::int16_t>(ui_.checkValue(CheckBox::EarlyDetection));
    // A target that cannot be held in 16 bits is out of range like 65 or -3.
    const auto read = round_to_int16(number_from_text(ui_.text(TextBox::Target)));
    std::int16_t target = read.value_or(-1);
    if (target > 64 || target < 0) {
        target = 32;
        ui_.setText(TextBox::Target, "32");
    }
    if (ui_.checkValue(CheckBox::LiveDisplay) == 1) m.realtime_flag = -1;

    SearchInput in;
    in.start = start;
    in.target = target;
    in.detect = m.detect_flag == 1;
    in.avance = m.avance;
    in.recule = m.recule;
    in.max_index = m.max_index;
    run_and_end(in);
}

void FormLogic::resume_run(const Board& cases, const SearchInput& in, std::string_view objectif,
                           double elapsed_before) {
    Module1& m = state_;
    m.cases = cases;
    m.avance = in.avance;
    m.recule = in.recule;
    m.max_index = static_cast<std::int16_t>(in.max_index);
    m.detect_flag = in.detect ? 1 : 0;
    if (ui_.checkValue(CheckBox::LiveDisplay) == 1) m.realtime_flag = -1;
    // The clock counts the time the run took before from now on.
    m.t_start = elapsed_between(elapsed_before, ui_.timeOfDay());
    m.t_elapsed = elapsed_before;
    ui_.setText(TextBox::Target, objectif);
    ui_.setText(TextBox::MaxIndex, m.max_index > 1 ? to_text(m.max_index) : "0");
    run_and_end(in);
}

void FormLogic::run_and_end(const SearchInput& search) {
    Module1& m = state_;
    SearchInput in = search;
    in.max_attempts = attempt_limit.value_or(kNoAttemptLimit);
    in.sharing = search_sharing;
    FormSink sink(m, ui_, m.realtime_flag != 0 && ui_.drawsSquaresLive(), interrupt, &on_tick,
                  &keep_going);
    last_run_ = run_search(m.cases, m.nb, in, sink, shared_.get());
    const RunResult& r = last_run_;
    const int start = r.path_start;
    m.cases = r.cases;
    m.avance = r.avance;
    m.recule = r.recule;
    m.max_index = static_cast<std::int16_t>(r.max_index);
    if (r.stopped_by_sink) ui_.runStopped();
    if (r.start_exhausted && m.realtime_flag != 0) {
        ui_.setCaption(start, to_text(m.cases[static_cast<std::size_t>(start)].index));
        ui_.refreshSquare(start);
    }

    if (m.realtime_flag == -1) {
        for (int n = 0; n < kSquares; ++n) {
            const CcaseNB& c = m.cases[static_cast<std::size_t>(n)];
            ui_.setCaption(n, c.free == kTrue ? std::string() : to_text(c.index));
            ui_.refreshSquare(n);
        }
        ui_.setText(TextBox::Forward, to_text(m.avance));
        ui_.refreshText(TextBox::Forward);
        ui_.setText(TextBox::Back, to_text(m.recule));
        ui_.refreshText(TextBox::Back);
        show_time(m, ui_);
        m.run_stats.set_param(m, ui_.text(TextBox::Target));
    } else {
        const std::int16_t objective =
            round_to_int16_saturated(number_from_text(ui_.text(TextBox::Target)));
        // The replay shows how long this run took, as the end with live
        // display does, rather than the time of the last 8000-attempt refresh.
        m.t_elapsed = elapsed_between(m.t_start, ui_.timeOfDay());
        replay_tour(to_text(m.avance), to_text(m.recule), m.t_elapsed, objective, m.cases);
    }
}

void FormLogic::progress_click() {
    // Each square is refreshed as it is emptied, so that the emptied board
    // shows before the tour grows on it again.
    for (int n = 0; n < kSquares; ++n) {
        ui_.setCaption(n, "");
        ui_.setForeColor(n, kWhite);
        ui_.setBackColor(n, kButtonFace);
        ui_.refreshSquare(n);
    }
    // Only shown, never used as a limit: a target that does not fit 16 bits is
    // shown at the nearest 16-bit limit.
    const std::int16_t target =
        round_to_int16_saturated(number_from_text(ui_.text(TextBox::Target)));
    replay_tour(to_text(state_.avance), to_text(state_.recule), state_.t_elapsed, target,
                state_.cases);
}

void FormLogic::replay_tour(std::string_view av, std::string_view rec, double elapsed,
                            std::int16_t objective, std::span<const CcaseNB> board) {
    ui_.setText(TextBox::Forward, av);
    ui_.refreshText(TextBox::Forward);
    ui_.setText(TextBox::Back, rec);
    ui_.refreshText(TextBox::Back);
    ui_.setText(TextBox::Time, time_text(elapsed));
    ui_.refreshText(TextBox::Time);
    ui_.setText(TextBox::Target, to_text(objective));
    ui_.refreshText(TextBox::Target);
    const int squares = board.size() < kSquares ? static_cast<int>(board.size()) : kSquares;
    // A negative delay (the fastest slider positions) means no pause at all.
    const int pause = state_.delay_ms > 0 ? state_.delay_ms : 0;
    for (int c = 1; c <= 64; ++c) {
        for (int n = 0; n < squares; ++n) {
            const CcaseNB& sq = board[static_cast<std::size_t>(n)];
            if (sq.free != kFalse || sq.index != c) continue;
            ui_.setBackColor(n, state_.gradient_flag == 1 ? gradient_colour(c) : kButtonFace);
            ui_.setForeColor(n, c == 1 ? kRed : kWhite);
            ui_.setCaption(n, to_text(sq.index));
            ui_.refreshSquare(n);
            if (c == 1) select_start_square(ui_, n);
        }
        ui_.sleepMs(pause);
    }
}

}  // namespace pdc
