#include "board/module1.h"
#include "search/search_kernel.h"
#include "form/convert.h"

namespace pdc {

std::int16_t Module1::check_isolation(std::int16_t s) {
    // Only the counts of s's neighbours go down, and between two moves no free
    // square has a count of 0; so a square cut off by this move can only be
    // one of those neighbours, and the rest of the board need not be scanned.
    const NeighbourRow& row = nb[static_cast<std::size_t>(s)];
    bool cut_off = false;
    for (std::size_t k = 0; row[k] != kEndOfRow; ++k) {
        CcaseNB& sq = cases[static_cast<std::size_t>(row[k])];
        sq.nborigine = static_cast<std::int16_t>(sq.nborigine - 1);
        cut_off |= (sq.nborigine == 0) & (sq.free == kTrue);
    }
    if (!cut_off) return kFalse;
    for (std::size_t k = 0; row[k] != kEndOfRow; ++k) {
        CcaseNB& sq = cases[static_cast<std::size_t>(row[k])];
        sq.nborigine = static_cast<std::int16_t>(sq.nborigine + 1);
    }
    return kTrue;
}

void Module1::search_tour(std::int16_t start) {
    stopped_by_limit = false;
    start_exhausted = false;
    detect_flag = static_cast<std::int16_t>(ui_.checkValue(CheckBox::Intelligent));
    // A target that cannot be held in 16 bits is out of range like 65 or -3.
    const auto read = round_to_int16(number_from_text(ui_.text(TextBox::Text2)));
    std::int16_t target = read.value_or(-1);
    if (target > 64 || target < 0) {
        target = 32;
        ui_.setText(TextBox::Text2, "32");
    }
    if (ui_.checkValue(CheckBox::Check1) == 1) realtime_flag = -1;

    SearchKernel kernel(*this);
    const auto counter = [](double v) { return v > 0 ? static_cast<std::uint64_t>(v) : 0; };
    const std::uint64_t av0 = counter(avance), rec0 = counter(recule);
    SearchKernel::Outcome out;
    const bool live = realtime_flag != 0 && ui_.drawsSquaresLive();
    if (detect_flag == 1) {
        out = live ? kernel.run<true, true>(*this, start, target, av0, rec0, attempt_limit)
                   : kernel.run<true, false>(*this, start, target, av0, rec0, attempt_limit);
    } else {
        out = live ? kernel.run<false, true>(*this, start, target, av0, rec0, attempt_limit)
                   : kernel.run<false, false>(*this, start, target, av0, rec0, attempt_limit);
    }
    kernel.store(*this);
    avance = static_cast<double>(out.avance);
    recule = static_cast<double>(out.recule);
    stopped_by_limit = out.stopped_by_limit;
    start_exhausted = out.start_exhausted;
    if (start_exhausted) {
        // The walk back never passes the start square; should the start square
        // itself run out of moves, the run ends there with the start square
        // kept as step 1.
        CcaseNB& first = cases[static_cast<std::size_t>(start)];
        first.free = kFalse;
        if (realtime_flag != 0) {
            ui_.setCaption(start, to_text(first.index));
            ui_.refreshSquare(start);
        }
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
        t_elapsed = ui_.timeOfDay() - t_start;
        ui_.setText(TextBox::Temps, time_text(t_elapsed));
        ui_.refreshText(TextBox::Temps);
        run_stats.set_param(*this);
    } else {
        const std::int16_t objective =
            round_to_int16_saturated(number_from_text(ui_.text(TextBox::Text2)));
        // The replay shows how long this run took, as the end with live
        // display does, rather than the time of the last 8000-attempt refresh.
        t_elapsed = ui_.timeOfDay() - t_start;
        replay_tour(avance, recule, t_elapsed, objective, cases);
    }
}

void Module1::command1_click() {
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

}  // namespace pdc
