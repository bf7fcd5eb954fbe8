#include <cmath>

#include "board/module1.h"
#include "ui/convert.h"

namespace pdc {

namespace {
constexpr double kTimeRefreshEvery = 8000.0;

// Forward attempts left until avance is the next whole multiple of 8000.
std::int64_t attempts_until_refresh(double avance) {
    const double left = kTimeRefreshEvery - std::fmod(avance, kTimeRefreshEvery);
    return static_cast<std::int64_t>(left);
}
}  // namespace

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
    std::int16_t tent = 0;
    // A target that cannot be held in 16 bits is out of range like 65 or -3.
    const auto read = round_to_int16(number_from_text(ui_.text(TextBox::Text2)));
    std::int16_t target = read.value_or(-1);
    if (target > 64 || target < 0) {
        target = 32;
        ui_.setText(TextBox::Text2, "32");
    }
    if (ui_.checkValue(CheckBox::Check1) == 1) realtime_flag = -1;

    std::int16_t head = start;
    std::int64_t until_refresh = attempts_until_refresh(avance);
    const bool limited = attempt_limit >= 0.0;
    for (;;) {
        CcaseNB* sq = &cases[static_cast<std::size_t>(head)];
        if (sq->index >= target) break;
        if (limited && avance >= attempt_limit) {
            stopped_by_limit = true;
            break;
        }
        if (sq->CanIStep(*this, tent) == kTrue) {
            const std::int16_t old_head = head;
            head = sq->destination;
            sq = &cases[static_cast<std::size_t>(head)];
            sq->Step(*this, old_head);
            tent = 0;
        } else {
            sq->clear_affiche(*this);
            sq->free = kTrue;
            head = sq->origine;
            // The walk back never passes the start square; should the start
            // square itself run out of moves, the run ends there with the start
            // square kept as step 1.
            while (head >= 0 && cases[static_cast<std::size_t>(head)].blocage(*this) == kTrue)
                head = cases[static_cast<std::size_t>(head)].origine;
            if (head < 0) {
                start_exhausted = true;
                head = start;
                CcaseNB& first = cases[static_cast<std::size_t>(start)];
                first.free = kFalse;
                first.affiche(*this);
                break;
            }
            sq = &cases[static_cast<std::size_t>(head)];
            tent = static_cast<std::int16_t>(sq->contrainte + 1);
        }
        if (sq->index > max_index) {
            max_index = sq->index;
            ui_.setText(TextBox::Text1, to_text(max_index));
            ui_.refreshText(TextBox::Text1);
        }
        if (--until_refresh == 0) {
            until_refresh = static_cast<std::int64_t>(kTimeRefreshEvery);
            t_elapsed = ui_.timeOfDay() - t_start;
            ui_.setText(TextBox::Temps, time_text(t_elapsed));
            ui_.refreshText(TextBox::Temps);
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
