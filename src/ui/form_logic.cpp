// SPDX-License-Identifier: MIT
// The main window's handlers and the replay, written against FormOps only, so
// that the Qt window and the headless form run the very same code.

#include "ui/form_logic.h"

#include "form/convert.h"
#include "search/parallel_search.h"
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
    ui.setListIndex(ListBox::InitColonne, column);
    ui.setListIndex(ListBox::InitLigne, (n - column) / 8);
}

void show_time(Module1& m, FormOps& ui) {
    m.t_elapsed = elapsed_between(m.t_start, ui.timeOfDay());
    ui.setText(TextBox::Temps, time_text(m.t_elapsed));
    ui.refreshText(TextBox::Temps);
}
}  // namespace

void FormSink::new_highest(int step) {
    m_.max_index = static_cast<std::int16_t>(step);
    ui_.setText(TextBox::Text1, to_text(m_.max_index));
    ui_.refreshText(TextBox::Text1);
}

bool FormSink::tick(std::uint64_t avance) {
    show_time(m_, ui_);
    if (on_tick_ && *on_tick_) (*on_tick_)(avance);
    return interrupt_ == nullptr || !interrupt_->load(std::memory_order_relaxed);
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
    pool_.reset();
    if (threads > 1) pool_ = std::make_unique<SearchPool>(threads - 1);
    // A pool that could start no helper at all is no pool.
    if (pool_ && pool_->helpers() == 0) pool_.reset();
}

unsigned FormLogic::search_threads() const {
    return pool_ ? pool_->helpers() + 1 : 1;
}

void FormLogic::init_board() {
    pdc::init_board(*this, ui_);
}

void FormLogic::form_load() {
    if (!threads_chosen_) set_search_threads(default_search_threads());
    init_board();
    ui_.setText(TextBox::Text2, "55");
    ui_.setCheckValue(CheckBox::Check1, 1);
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
    t_start = ui_.timeOfDay();
    int row = ui_.listIndex(ListBox::InitLigne);
    int column = ui_.listIndex(ListBox::InitColonne);
    if (row < 0 || row > 7) row = 0;
    if (column < 0 || column > 7) column = 0;
    auto start = static_cast<std::int16_t>(row * 8 + column);
    CcaseNB& sq = cases[static_cast<std::size_t>(start)];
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
    detect_flag = static_cast<std::int16_t>(ui_.checkValue(CheckBox::Intelligent));
    // A target that cannot be held in 16 bits is out of range like 65 or -3.
    const auto read = round_to_int16(number_from_text(ui_.text(TextBox::Text2)));
    std::int16_t target = read.value_or(-1);
    if (target > 64 || target < 0) {
        target = 32;
        ui_.setText(TextBox::Text2, "32");
    }
    if (ui_.checkValue(CheckBox::Check1) == 1) realtime_flag = -1;

    SearchInput in;
    in.start = start;
    in.target = target;
    in.detect = detect_flag == 1;
    in.max_attempts = attempt_limit.value_or(kNoAttemptLimit);
    in.avance = counter_from(avance);
    in.recule = counter_from(recule);
    in.max_index = max_index;
    in.sharing = search_sharing;
    FormSink sink(*this, ui_, realtime_flag != 0 && ui_.drawsSquaresLive(), interrupt, &on_tick);
    last_run_ = run_search(cases, nb, in, sink, pool_.get());
    const RunResult& r = last_run_;
    cases = r.cases;
    avance = static_cast<double>(r.avance);
    recule = static_cast<double>(r.recule);
    max_index = static_cast<std::int16_t>(r.max_index);
    if (r.start_exhausted && realtime_flag != 0) {
        ui_.setCaption(start, to_text(cases[static_cast<std::size_t>(start)].index));
        ui_.refreshSquare(start);
    }

    if (realtime_flag == -1) {
        for (int n = 0; n < kSquares; ++n) {
            const CcaseNB& c = cases[static_cast<std::size_t>(n)];
            ui_.setCaption(n, c.free == kTrue ? std::string() : to_text(c.index));
            ui_.refreshSquare(n);
        }
        ui_.setText(TextBox::Text3, to_text_double(avance));
        ui_.refreshText(TextBox::Text3);
        ui_.setText(TextBox::Text4, to_text_double(recule));
        ui_.refreshText(TextBox::Text4);
        show_time(*this, ui_);
        run_stats.set_param(*this, ui_.text(TextBox::Text2));
    } else {
        const std::int16_t objective =
            round_to_int16_saturated(number_from_text(ui_.text(TextBox::Text2)));
        // The replay shows how long this run took, as the end with live
        // display does, rather than the time of the last 8000-attempt refresh.
        t_elapsed = elapsed_between(t_start, ui_.timeOfDay());
        replay_tour(avance, recule, t_elapsed, objective, cases);
    }
}

void FormLogic::progress_click() {
    clear_square_labels(ui_);
    // Only shown, never used as a limit: a target that does not fit 16 bits is
    // shown at the nearest 16-bit limit.
    const std::int16_t target =
        round_to_int16_saturated(number_from_text(ui_.text(TextBox::Text2)));
    replay_tour(avance, recule, t_elapsed, target, cases);
}

void FormLogic::replay_tour(double av, double rec, double elapsed, std::int16_t objective,
                            std::span<const CcaseNB> board) {
    ui_.setText(TextBox::Text3, to_text_double(av));
    ui_.refreshText(TextBox::Text3);
    ui_.setText(TextBox::Text4, to_text_double(rec));
    ui_.refreshText(TextBox::Text4);
    ui_.setText(TextBox::Temps, time_text(elapsed));
    ui_.refreshText(TextBox::Temps);
    ui_.setText(TextBox::Text2, to_text(objective));
    ui_.refreshText(TextBox::Text2);
    const int squares = board.size() < kSquares ? static_cast<int>(board.size()) : kSquares;
    // A negative delay (the fastest slider positions) means no pause at all.
    const int pause = delay_ms > 0 ? delay_ms : 0;
    for (int c = 1; c <= 64; ++c) {
        for (int n = 0; n < squares; ++n) {
            const CcaseNB& sq = board[static_cast<std::size_t>(n)];
            if (sq.free != kFalse || sq.index != c) continue;
            ui_.setBackColor(n, gradient_flag == 1 ? gradient_colour(c) : kButtonFace);
            ui_.setForeColor(n, c == 1 ? kRed : kWhite);
            ui_.setCaption(n, to_text(sq.index));
            ui_.refreshSquare(n);
            if (c == 1) select_start_square(ui_, n);
        }
        ui_.sleepMs(pause);
    }
}

}  // namespace pdc
