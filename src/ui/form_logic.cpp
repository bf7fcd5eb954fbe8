// The main window's handlers and the replay, written against FormOps only, so
// that the Qt window and the headless form run the very same code.

#include <algorithm>
#include <thread>

#include "board/module1.h"
#include "form/convert.h"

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
}  // namespace

Colour gradient_colour(int c) {
    auto not_below_zero = [](int v) { return v < 0 ? 0 : v; };
    if (c <= 21) return rgb(0, 45 + 10 * c, 0);
    if (c <= 42) return rgb(0, not_below_zero(255 - 20 * (c - 21)), 45 + 10 * (c - 21));
    return rgb(45 + 10 * (c - 43), 0, not_below_zero(255 - 20 * (c - 43)));
}

void Module1::form_load() {
    if (!search_pool()) set_search_threads(std::min(8u, std::thread::hardware_concurrency()));
    init_board();
    ui_.setText(TextBox::Text2, "55");
    ui_.setCheckValue(CheckBox::Check1, 1);
}

void Module1::reset_click() {
    clear_square_labels(ui_);
    init_board();
}

void Module1::label1_click(std::int16_t index) {
    if (index < 0 || index >= kSquares) return;
    select_start_square(ui_, index);
}

void Module1::progress_click() {
    clear_square_labels(ui_);
    // Only shown, never used as a limit: a target that does not fit 16 bits is
    // shown at the nearest 16-bit limit.
    const std::int16_t target =
        round_to_int16_saturated(number_from_text(ui_.text(TextBox::Text2)));
    replay_tour(avance, recule, t_elapsed, target, cases);
}

void Module1::replay_tour(double av, double rec, double elapsed, std::int16_t objective,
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
