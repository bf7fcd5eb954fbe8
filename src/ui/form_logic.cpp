// SPDX-License-Identifier: MIT
// The main window's handlers and the replay, written against FormOps only, so
// that the Qt window and the headless form run the very same code.

#include "ui/form_logic.h"

#include "board/squares.h"
#include "form/convert.h"
#include "search/shared_search.h"
#include "search/thread_count.h"
#include "search/thread_pool.h"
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
    ui.setListIndex(ListBox::StartColumn, column_of(n));
    ui.setListIndex(ListBox::StartRow, row_of(n));
}

void show_time(Module1& state, FormOps& ui) {
    state.t_elapsed = elapsed_between(state.t_start, ui.timeOfDay());
    ui.setText(TextBox::Time, time_text(state.t_elapsed));
    ui.refreshText(TextBox::Time);
}

// A list without a selection, or with one off the board, counts as its
// first item.
int list_position(const FormOps& ui, ListBox list) {
    const int position = ui.listIndex(list);
    return position < 0 || position > 7 ? 0 : position;
}
}  // namespace

void FormSink::new_highest(int step) {
    state_.max_index = static_cast<std::int16_t>(step);
    ui_.setText(TextBox::MaxIndex, to_text(state_.max_index));
    ui_.refreshText(TextBox::MaxIndex);
}

bool FormSink::tick(std::uint64_t avance, std::uint64_t recule) {
    ui_.showRunningCounts(avance, recule);
    show_time(state_, ui_);
    if (observers_.on_tick) observers_.on_tick(avance);
    const bool asked = observers_.keep_going && !observers_.keep_going(avance);
    return !asked && !stop_pending();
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
    // The threads of the pool before stop before those of the next start.
    shared_.reset();
    shared_ = make_thread_pool(threads);
}

void FormLogic::set_shared_search(std::unique_ptr<SharedSearch> shared) {
    threads_chosen_ = true;
    shared_ = std::move(shared);
}

unsigned FormLogic::search_threads() const {
    return shared_ ? shared_->workers() : 1;
}

void FormLogic::init_board() {
    // The dialogs are loaded before the ordering box is read: the box is the
    // search options dialog's.
    ui_.loadOptionDialogs();
    set_up_board(ui_.checkValue(CheckBox::Ordering) == 1);
}

void FormLogic::set_up_board(bool ordering) {
    BoardSetup setup;
    setup.ordering = ordering;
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
    reset();
}

void FormLogic::reset() {
    clear_square_labels(ui_);
    init_board();
}

void FormLogic::reset_for(bool ordering) {
    clear_square_labels(ui_);
    ui_.loadOptionDialogs();
    set_up_board(ordering);
}

void FormLogic::label1_click(std::int16_t index) {
    if (index < 0 || index >= kSquares) return;
    select_start_square(ui_, index);
}

RunRequest FormLogic::requested_run() {
    ui_.loadOptionDialogs();
    RunRequest request;
    request.start =
        square_at(list_position(ui_, ListBox::StartColumn), list_position(ui_, ListBox::StartRow));
    request.target = ui_.text(TextBox::Target);
    request.detection = ui_.checkValue(CheckBox::EarlyDetection) == 1;
    request.ordering = ui_.checkValue(CheckBox::Ordering) == 1;
    request.live_display = ui_.checkValue(CheckBox::LiveDisplay) == 1;
    return request;
}

void FormLogic::command1_click() {
    run(requested_run());
}

void FormLogic::show_target(const std::string& target) {
    if (ui_.text(TextBox::Target) != target) ui_.setText(TextBox::Target, target);
}

void FormLogic::run(const RunRequest& request, const RunObservers& observers) {
    reset_for(request.ordering);
    state_.t_start = ui_.timeOfDay();
    const int start = request.start;
    mark_start(state_, start);
    ui_.setForeColor(start, kRed);
    ui_.setCaption(start, "1");
    ui_.refreshSquare(start);
    search_tour(request, observers);
}

void FormLogic::search_tour(const RunRequest& request, const RunObservers& observers) {
    show_target(request.target);
    state_.detect_flag = request.detection ? 1 : 0;
    // A target that cannot be held in 16 bits is out of range like 65 or -3.
    const auto read = round_to_int16(number_from_text(request.target));
    std::int16_t target = read.value_or(-1);
    if (target > 64 || target < 0) {
        target = 32;
        ui_.setText(TextBox::Target, "32");
    }
    if (request.live_display) state_.realtime_flag = -1;

    SearchInput in;
    in.start = request.start;
    in.target = target;
    in.detect = request.detection;
    in.avance = state_.avance;
    in.recule = state_.recule;
    in.max_index = state_.max_index;
    run_and_end(in, request, observers);
}

void FormLogic::resume_run(const RunRequest& request, const Board& cases, const SearchInput& in,
                           double elapsed_before, const RunObservers& observers) {
    reset_for(request.ordering);
    ui_.setForeColor(request.start, kRed);
    state_.cases = cases;
    state_.avance = in.avance;
    state_.recule = in.recule;
    state_.max_index = static_cast<std::int16_t>(in.max_index);
    state_.detect_flag = in.detect ? 1 : 0;
    if (request.live_display) state_.realtime_flag = -1;
    // The clock counts the time the run took before from now on.
    state_.t_start = elapsed_between(elapsed_before, ui_.timeOfDay());
    state_.t_elapsed = elapsed_before;
    ui_.setText(TextBox::Target, request.target);
    ui_.setText(TextBox::MaxIndex, state_.max_index > 1 ? to_text(state_.max_index) : "0");
    run_and_end(in, request, observers);
}

void FormLogic::run_and_end(const SearchInput& search, const RunRequest& request,
                            const RunObservers& observers) {
    SearchInput in = search;
    in.max_attempts = request.attempt_limit.value_or(kNoAttemptLimit);
    in.sharing = search_sharing;
    // Only init_board clears the flag: a run without live display relies on
    // the Reset before it.
    const bool live = state_.realtime_flag == -1;
    FormSink sink(state_, ui_, live && ui_.drawsSquaresLive(), observers);
    last_run_ = run_search(state_.cases, state_.nb, in, sink, shared_.get());
    const RunResult& r = last_run_;
    const int start = r.path_start;
    state_.cases = r.cases;
    state_.avance = r.avance;
    state_.recule = r.recule;
    state_.max_index = static_cast<std::int16_t>(r.max_index);
    if (r.stopped_by_sink) ui_.runStopped();
    if (r.start_exhausted && live) {
        ui_.setCaption(start, to_text(state_.cases[static_cast<std::size_t>(start)].index));
        ui_.refreshSquare(start);
    }
    if (live) {
        show_live_end();
        return;
    }
    const std::int16_t objective =
        round_to_int16_saturated(number_from_text(ui_.text(TextBox::Target)));
    // The replay shows how long this run took, as the end with live display
    // does, rather than the time of the last 8000-attempt refresh.
    state_.t_elapsed = elapsed_between(state_.t_start, ui_.timeOfDay());
    replay_tour(to_text(state_.avance), to_text(state_.recule), state_.t_elapsed, objective,
                state_.cases);
}

void FormLogic::show_live_end() {
    for (int n = 0; n < kSquares; ++n) {
        const CcaseNB& c = state_.cases[static_cast<std::size_t>(n)];
        const bool is_free = c.free == kTrue;
        ui_.setCaption(n, is_free ? std::string() : to_text(c.index));
        ui_.refreshSquare(n);
    }
    ui_.setText(TextBox::Forward, to_text(state_.avance));
    ui_.refreshText(TextBox::Forward);
    ui_.setText(TextBox::Back, to_text(state_.recule));
    ui_.refreshText(TextBox::Back);
    show_time(state_, ui_);
    state_.run_stats.set_param(state_, ui_.text(TextBox::Target));
}

void FormLogic::progress_click() {
    replay_last_run();
}

void FormLogic::replay_last_run() {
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
            const bool on_path = sq.free == kFalse;
            if (!on_path || sq.index != c) continue;
            const bool gradient = state_.gradient_flag == 1;
            ui_.setBackColor(n, gradient ? gradient_colour(c) : kButtonFace);
            ui_.setForeColor(n, c == 1 ? kRed : kWhite);
            ui_.setCaption(n, to_text(sq.index));
            ui_.refreshSquare(n);
            if (c == 1) select_start_square(ui_, n);
        }
        ui_.sleepMs(pause);
    }
}

}  // namespace pdc
