// SPDX-License-Identifier: MIT
#include <array>
#include <cmath>

#include "board/module1.h"
#include "board/squares.h"

namespace pdc {

void init_board(Module1& m, const BoardSetup& setup) {
    m.max_index = 1;
    m.realtime_flag = 0;
    m.avance = 0;
    m.recule = 0;
    // A new run starts its clock from zero; the previous run's time is not
    // carried into the next replay.
    m.t_elapsed = 0;

    m.moves = {{{-2, -1}, {-2, 1}, {-1, -2}, {-1, 2}, {1, -2}, {1, 2}, {2, -1}, {2, 1}}};

    for (std::int16_t s = 0; s <= kSentinel; ++s) {
        CcaseNB& sq = m.cases[static_cast<std::size_t>(s)];
        const auto colonne = static_cast<std::int16_t>(column_of(s));
        const auto ligne = static_cast<std::int16_t>(row_of(s));
        sq.colonne = colonne;
        sq.ligne = ligne;
        sq.current = s;
        sq.free = kTrue;
        sq.index = kNotEntered;
        sq.contrainte = 0;
        sq.nborigine = 0;
        std::size_t k = 0;
        NeighbourRow& row = m.nb[static_cast<std::size_t>(s)];
        for (const KnightMove& mv : m.moves) {
            const int r = ligne + mv.dligne;
            const int c = colonne + mv.dcolonne;
            if (r >= 0 && r <= 7 && c >= 0 && c <= 7)
                row[k++] = static_cast<std::int16_t>(square_at(c, r));
        }
        row[k] = kEndOfRow;
    }
    m.cases[kSentinel].nborigine = 9;
    for (std::size_t s = 0; s < kSquares; ++s)
        for (std::size_t k = 0; m.nb[s][k] != kEndOfRow; ++k)
            ++m.cases[static_cast<std::size_t>(m.nb[s][k])].nborigine;

    if (setup.ordering) order_by_accessibility(m);
    m.t_start = setup.time_of_day;
}

void mark_start(Module1& m, int start) {
    CcaseNB& sq = m.cases[static_cast<std::size_t>(start)];
    sq.origine = -1;
    sq.contrainte = 0;
    sq.free = kFalse;
    sq.index = 1;
}

void order_by_accessibility(Module1& m) {
    // The working list: at most eight neighbours and the sentinel, kept in a
    // fixed array; inserting before the first strictly greater count keeps
    // equal counts in their original order, so the sort is stable.
    std::array<std::int16_t, 9> list{};
    for (std::size_t j = 0; j < kSquares; ++j) {
        NeighbourRow& row = m.nb[j];
        std::size_t size = 1;
        list[0] = kSentinel;
        for (std::size_t k = 0; row[k] != kEndOfRow; ++k) {
            const std::int16_t n = row[k];
            const std::int16_t a = m.cases[static_cast<std::size_t>(n)].nborigine;
            std::size_t pos = 0;
            while (m.cases[static_cast<std::size_t>(list[pos])].nborigine <= a) ++pos;
            for (std::size_t q = size; q > pos; --q) list[q] = list[q - 1];
            list[pos] = n;
            ++size;
        }
        for (std::size_t k = 0; k < size; ++k) row[k] = list[k] == kSentinel ? kEndOfRow : list[k];
    }
}

double elapsed_between(double start, double now) {
    const double d = now - start;
    if (!std::isfinite(d)) return 0.0;
    // Times of day lie in [0, 1): the difference lies in (-1, 1), and only a
    // run that passed midnight gives a negative one.
    return d < 0.0 ? d + 1.0 : d;
}

}  // namespace pdc
