#include "search/search_kernel.h"

#include <bit>
#include <cmath>

#include "ui/convert.h"

namespace pdc {

namespace {
constexpr std::uint64_t kRefreshEvery = 8000;

inline bool is_free(std::uint64_t free, int n) {
    return (free >> n) & 1u;
}
}  // namespace

SearchKernel::SearchKernel(const Module1& m) {
    for (int n = 0; n < kSquares; ++n) {
        const CcaseNB& sq = m.cases[static_cast<std::size_t>(n)];
        if (sq.free == kTrue) free_ |= std::uint64_t{1} << n;
        index_[n] = sq.index;
        origine_[n] = sq.origine;
        destination_[n] = sq.destination;
        contrainte_[n] = sq.contrainte;
        count_[n] = sq.nborigine;
        const NeighbourRow& row = m.nb[static_cast<std::size_t>(n)];
        std::uint8_t k = 0;
        // Rows 0..63 hold board squares only; a row is cut at its -1 (or
        // after eight moves, the most a square can have).
        while (k < 8 && row[k] >= 0 && row[k] < kSquares) {
            row_[n][k] = static_cast<std::uint8_t>(row[k]);
            ++k;
        }
        len_[n] = k;
    }
}

void SearchKernel::store(Module1& m) const {
    for (int n = 0; n < kSquares; ++n) {
        CcaseNB& sq = m.cases[static_cast<std::size_t>(n)];
        const bool was_free = sq.free == kTrue;
        if (was_free != is_free(free_, n)) sq.free = is_free(free_, n) ? kTrue : kFalse;
        sq.index = index_[n];
        sq.origine = origine_[n];
        sq.destination = destination_[n];
        sq.contrainte = contrainte_[n];
        sq.nborigine = count_[n];
    }
}

template <bool Detect, bool Live>
SearchKernel::Outcome SearchKernel::run(Module1& m, int head, int target, std::uint64_t avance,
                                        std::uint64_t recule, double limit) {
    FormOps& ui = m.ui();
    Outcome out;
    std::uint64_t free = free_;
    std::uint64_t until_refresh = kRefreshEvery - avance % kRefreshEvery;
    const bool limited = limit >= 0.0;
    const std::uint64_t max_attempts =
        limited ? (limit >= 1.8e19 ? UINT64_MAX : static_cast<std::uint64_t>(std::ceil(limit)))
                : UINT64_MAX;
    unsigned tent = 0;

    auto show = [&](int n) {
        if constexpr (Live) {
            ui.setCaption(n, to_text(index_[n]));
            ui.refreshSquare(n);
        }
    };
    auto hide = [&](int n) {
        if constexpr (Live) {
            ui.setCaption(n, "");
            ui.refreshSquare(n);
        }
    };

    for (;;) {
        if (index_[head] >= target) break;
        if (avance >= max_attempts) {
            out.stopped_by_limit = true;
            break;
        }
        ++avance;
        const std::uint8_t* row = row_[head];
        const unsigned len = len_[head];
        // Free slots of the head's row from slot tent on, one bit a slot.
        unsigned slots = 0;
        for (unsigned k = 0; k < 8; ++k)
            slots |= static_cast<unsigned>(k < len && is_free(free, row[k])) << k;
        slots &= ~0u << tent;

        int chosen = -1;
        if (slots != 0) {
            if constexpr (!Detect) {
                chosen = std::countr_zero(slots);
            } else {
                // The test lowers the counts of the head's neighbours, the same
                // for every candidate; a candidate passes unless some other
                // free neighbour is left with no way in.
                std::uint64_t zero_free = 0;
                for (unsigned k = 0; k < len; ++k) {
                    const int x = row[k];
                    --count_[x];
                    zero_free |= static_cast<std::uint64_t>(count_[x] == 0) << x;
                }
                zero_free &= free;
                if (zero_free == 0) {
                    chosen = std::countr_zero(slots);
                } else if ((zero_free & (zero_free - 1)) == 0) {
                    // One square would be cut off: only the move onto it passes.
                    const int x = std::countr_zero(zero_free);
                    for (unsigned k = 0; k < len; ++k)
                        if (row[k] == x && ((slots >> k) & 1u)) chosen = static_cast<int>(k);
                }
                if (chosen < 0) {
                    for (unsigned k = 0; k < len; ++k) ++count_[row[k]];
                    // Every candidate was tried and refused: the last one tried
                    // stays as the destination.
                    destination_[head] = row[31 - std::countl_zero(slots)];
                }
            }
        }

        if (chosen >= 0) {
            const int next = row[chosen];
            destination_[head] = static_cast<std::int16_t>(next);
            contrainte_[head] = static_cast<std::int16_t>(chosen);
            free &= ~(std::uint64_t{1} << next);
            origine_[next] = static_cast<std::int16_t>(head);
            index_[next] = static_cast<std::int16_t>(index_[head] + 1);
            show(next);
            head = next;
            tent = 0;
        } else {
            hide(head);
            free |= std::uint64_t{1} << head;
            head = origine_[head];
            for (;;) {
                if (head < 0 || head >= kSquares) break;
                ++recule;
                const std::uint8_t* back_row = row_[head];
                const unsigned back_len = len_[head];
                if constexpr (Detect) {
                    for (unsigned k = 0; k < back_len; ++k) ++count_[back_row[k]];
                }
                const int next_slot = contrainte_[head] + 1;
                if (next_slot >= 0 && static_cast<unsigned>(next_slot) < back_len) break;
                hide(head);
                free |= std::uint64_t{1} << head;
                head = origine_[head];
            }
            if (head < 0 || head >= kSquares) {
                out.start_exhausted = true;
                break;
            }
            tent = static_cast<unsigned>(contrainte_[head] + 1);
        }

        if (index_[head] > m.max_index) {
            m.max_index = index_[head];
            ui.setText(TextBox::Text1, to_text(m.max_index));
            ui.refreshText(TextBox::Text1);
        }
        if (--until_refresh == 0) {
            until_refresh = kRefreshEvery;
            m.t_elapsed = ui.timeOfDay() - m.t_start;
            ui.setText(TextBox::Temps, time_text(m.t_elapsed));
            ui.refreshText(TextBox::Temps);
        }
    }
    free_ = free;
    out.avance = avance;
    out.recule = recule;
    return out;
}

template SearchKernel::Outcome SearchKernel::run<false, false>(Module1&, int, int, std::uint64_t,
                                                               std::uint64_t, double);
template SearchKernel::Outcome SearchKernel::run<false, true>(Module1&, int, int, std::uint64_t,
                                                              std::uint64_t, double);
template SearchKernel::Outcome SearchKernel::run<true, false>(Module1&, int, int, std::uint64_t,
                                                              std::uint64_t, double);
template SearchKernel::Outcome SearchKernel::run<true, true>(Module1&, int, int, std::uint64_t,
                                                             std::uint64_t, double);

}  // namespace pdc
