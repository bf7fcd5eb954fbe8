#include "search/search_kernel.h"

#include <algorithm>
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
            neighbours_[n] |= std::uint64_t{1} << row[k];
            slot_of_[n][row[k]] = static_cast<std::int16_t>(k);
            if (k > 0 && row[k] <= row[k - 1]) ascending_ = false;
            ++k;
        }
        len_[n] = k;
        if (sq.nborigine < 0 || sq.nborigine > 15) counts_fit_ = false;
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

namespace {
// Accessibility counts as unary bit planes: bit n of at_least[k - 1] is set
// when the count of square n is k or more (counts never exceed 8). Raising or
// lowering the counts of a whole set of squares by one shifts the planes into
// each other, every plane at once, with no carry to ripple.
struct CountPlanes {
    static constexpr int kPlanes = 8;
    std::uint64_t at_least[kPlanes]{};

    explicit CountPlanes(const std::int16_t* counts) {
        for (int n = 0; n < kSquares; ++n)
            for (int k = 0; k < counts[n] && k < kPlanes; ++k) at_least[k] |= std::uint64_t{1} << n;
    }
    int count(int n) const {
        int c = 0;
        for (std::uint64_t plane : at_least) c += static_cast<int>((plane >> n) & 1u);
        return c;
    }
    // +1 on the squares of up, -1 on those of down (the two sets are disjoint).
    void shift(std::uint64_t up, std::uint64_t down) {
        const std::uint64_t keep = ~(up | down);
        std::uint64_t below = ~std::uint64_t{0};
        for (int k = 0; k < kPlanes; ++k) {
            const std::uint64_t above = k + 1 < kPlanes ? at_least[k + 1] : 0;
            const std::uint64_t now = at_least[k];
            at_least[k] = (now & keep) | (below & up) | (above & down);
            below = now;
        }
    }
};

inline std::uint64_t all_if(bool b) {
    return std::uint64_t{0} - static_cast<std::uint64_t>(b);
}

// Lowest set bit of x; any square when x is empty (the callers then ignore
// it). Unlike std::countr_zero it has no test for zero, hence no jump.
inline int lowest(std::uint64_t x) {
    return __builtin_ctzll(x | (std::uint64_t{1} << 63));
}
inline int highest(std::uint64_t x) {
    return 63 - __builtin_clzll(x | 1u);
}

// yes when b, else no, without a jump.
inline int pick(bool b, int yes, int no) {
    return no ^ ((yes ^ no) & -static_cast<int>(b));
}

[[gnu::noinline]] void show_max_index(Module1& m, std::int16_t reached) {
    m.max_index = reached;
    m.ui().setText(TextBox::Text1, to_text(m.max_index));
    m.ui().refreshText(TextBox::Text1);
}

[[gnu::noinline]] void show_time(Module1& m) {
    m.t_elapsed = m.ui().timeOfDay() - m.t_start;
    m.ui().setText(TextBox::Temps, time_text(m.t_elapsed));
    m.ui().refreshText(TextBox::Temps);
}
}  // namespace

// The knight moves from the squares of b, computed with shifts: the fastest
// way from one head to the next is not to go through memory at all.
inline std::uint64_t knight_moves(std::uint64_t b) {
    const std::uint64_t l1 = (b >> 1) & 0x7f7f7f7f7f7f7f7full;
    const std::uint64_t l2 = (b >> 2) & 0x3f3f3f3f3f3f3f3full;
    const std::uint64_t r1 = (b << 1) & 0xfefefefefefefefeull;
    const std::uint64_t r2 = (b << 2) & 0xfcfcfcfcfcfcfcfcull;
    const std::uint64_t h1 = l1 | r1;
    const std::uint64_t h2 = l2 | r2;
    return (h1 << 16) | (h1 >> 16) | (h2 << 8) | (h2 >> 8);
}

// The plain search (no dead-end test) on bitboards: the same steps as
// run_ascending<true> with everything the test needs left out, kept apart so
// that the compiler can hold the whole state in registers.
SearchKernel::Outcome SearchKernel::run_plain(Module1& m, int head, int target,
                                              std::uint64_t avance, std::uint64_t recule,
                                              std::uint64_t max_attempts) {
    Outcome out;
    std::uint64_t next_refresh = avance - avance % kRefreshEvery + kRefreshEvery;
    std::uint64_t event_at = std::min(max_attempts, next_refresh - 1);
    int watch = std::min(target, m.max_index + 1);

    constexpr int kNowhere = 65;
    int index[66], origine[66], destination[66];
    std::uint64_t rest[66]{};
    std::uint8_t moved[66]{};  // 1: the square made a move in this run
    for (int n = 0; n < kSquares; ++n) {
        index[n] = index_[n];
        origine[n] = origine_[n];
        destination[n] = destination_[n];
    }
    index[kSink] = index[kNowhere] = 0;
    origine[kSink] = origine[kNowhere] = kNowhere;
    auto square_or_nowhere = [](int n) {
        return static_cast<unsigned>(n) < static_cast<unsigned>(kSquares) ? n : kNowhere;
    };
    std::uint64_t free = free_;
    int h = head;
    int depth = index[h];
    int par = square_or_nowhere(origine[h]);
    std::uint64_t row = neighbours_[h];
    std::uint64_t avail = row;
    std::uint64_t back = 0;  // 1 when this step starts with a step back onto h
    if (depth < target) {
        for (;;) {
            recule += back;
            const std::uint64_t attempt = (back ^ 1) | (avail != 0);
            if ((attempt != 0) & (avance >= event_at)) [[unlikely]] {
                if (avance >= max_attempts) {
                    out.stopped_by_limit = true;
                    break;
                }
                next_refresh += kRefreshEvery;
                event_at = std::min(max_attempts, next_refresh - 1);
                // The refresh belongs to the end of this attempt; nothing is
                // shown in between, so it is made now.
                avance += 1;
                const std::uint64_t c = avail & free;
                if (c != 0 && depth + 1 > m.max_index) {
                    show_max_index(m, static_cast<std::int16_t>(depth + 1));
                    watch = std::min(target, m.max_index + 1);
                }
                show_time(m);
                avance -= 1;
            }
            avance += attempt;
            const std::uint64_t cand = avail & free;
            const std::uint64_t taken = cand & (std::uint64_t{0} - cand);
            const bool ok = cand != 0;
            const std::uint64_t ok_mask = all_if(ok);
            const int next = lowest(taken);
            const std::uint64_t next_row = knight_moves(taken);
            const int from = pick(ok, h, kSink);
            const int to = pick(ok, next, kSink);
            destination[from] = next;
            moved[from] = 1;
            rest[from] = row & ~((taken << 1) - 1) & ~taken;
            origine[to] = h;
            index[to] = depth + 1;
            free = (free & ~taken) | ((std::uint64_t{1} << h) & ~ok_mask);
            const int par_par = square_or_nowhere(origine[par]);
            const std::uint64_t par_rest = rest[par];
            const std::uint64_t par_row = neighbours_[par];
            const int ok_int = -static_cast<int>(ok);
            const int new_h = (next & ok_int) | (par & ~ok_int);
            par = (h & ok_int) | (par_par & ~ok_int);
            h = new_h;
            avail = next_row | (par_rest & ~ok_mask);
            row = next_row | (par_row & ~ok_mask);
            depth += -1 - 2 * ok_int;  // +1 forward, -1 back
            back = !ok;
            if ((ok & (depth >= watch)) | (h == kNowhere)) [[unlikely]] {
                if (h == kNowhere) {
                    out.start_exhausted = true;
                    break;
                }
                if (depth > m.max_index) {
                    show_max_index(m, static_cast<std::int16_t>(depth));
                    watch = std::min(target, m.max_index + 1);
                }
                if (depth >= target) break;
            }
        }
    }
    for (int n = 0; n < kSquares; ++n) {
        index_[n] = static_cast<std::int16_t>(index[n]);
        origine_[n] = static_cast<std::int16_t>(origine[n]);
        destination_[n] = static_cast<std::int16_t>(destination[n]);
        // A move out of a square is always to its destination, so the slot
        // follows from it.
        if (moved[n]) contrainte_[n] = slot_of_[n][destination[n]];
    }
    free_ = free;
    out.avance = avance;
    out.recule = recule;
    return out;
}

template <bool Detect>
SearchKernel::Outcome SearchKernel::run_ascending(Module1& m, int head, int target,
                                                  std::uint64_t avance, std::uint64_t recule,
                                                  double limit) {
    const std::uint64_t max_attempts =
        limit < 0.0 ? UINT64_MAX
                    : (limit >= 1.8e19 ? UINT64_MAX : static_cast<std::uint64_t>(std::ceil(limit)));
    if constexpr (!Detect) return run_plain(m, head, target, avance, recule, max_attempts);
    Outcome out;
    std::uint64_t next_refresh = avance - avance % kRefreshEvery + kRefreshEvery;
    // The attempt count at which the top of an iteration needs a look: the
    // limit, or the attempt that ends on a multiple of 8000.
    auto next_event = [&] { return std::min(max_attempts, next_refresh - 1); };
    std::uint64_t event_at = next_event();
    bool refresh_due = false;
    // Steps at or above this need a look: a new highest step, or the target.
    int watch = std::min(target, m.max_index + 1);

    // Working copies as plain ints. Entry kSink takes the writes of the steps
    // that write nothing; entry kNowhere stands for "no square" (the start
    // square's predecessor) with no moves, so that loads never need a test.
    constexpr int kNowhere = 65;
    int index[66], origine[66], destination[66];
    std::uint64_t rest[66]{};  // neighbours left to try when the knight comes back
    std::uint64_t row_of[66]{};
    for (int n = 0; n < kSquares; ++n) {
        index[n] = index_[n];
        origine[n] = origine_[n];
        destination[n] = destination_[n];
        row_of[n] = neighbours_[n];
    }
    index[kSink] = index[kNowhere] = 0;
    origine[kSink] = origine[kNowhere] = kNowhere;
    auto square_or_nowhere = [](int n) {
        return static_cast<unsigned>(n) < static_cast<unsigned>(kSquares) ? n : kNowhere;
    };
    std::uint64_t free = free_;
    std::uint64_t moved_from = 0;  // squares that made a move in this run
    CountPlanes counts(count_);

    // The loop state: the head h with its index and its row, its predecessor,
    // whether this step starts with a step back onto h (blocage), and the
    // neighbours of h still open to its next move: all of them after a step
    // forward; after a step back those above the square just given up, kept
    // in rest[] when the move was made.
    int h = head;
    int depth = index[h];
    int par = square_or_nowhere(origine[h]);
    std::uint64_t row = row_of[h];
    std::uint64_t avail = row;
    bool back = false;
    if (depth < target) {
        for (;;) {
            recule += back;
            // A step back onto a square with no slot left gives it up at once,
            // without a forward attempt.
            const bool attempt = !back | (avail != 0);
            if (attempt & (avance >= event_at)) [[unlikely]] {
                if (avance >= max_attempts) {
                    // The step back onto h has been made: its counts go up.
                    if constexpr (Detect) counts.shift(row & all_if(back), 0);
                    out.stopped_by_limit = true;
                    break;
                }
                refresh_due = true;
                next_refresh += kRefreshEvery;
                event_at = next_event();
            }
            avance += attempt;
            const std::uint64_t cand = avail & free;
            bool ok;
            std::uint64_t taken;  // the square moved to, as a bit (0: none)
            if constexpr (Detect) {
                // Free neighbours left with a single way in (the step back
                // onto h has just given each neighbour of h its 1 back): any
                // move but onto them cuts them off. One such square can only
                // be the move; two or more refuse every move.
                const std::uint64_t ones =
                    back ? ~counts.at_least[0] : counts.at_least[0] & ~counts.at_least[1];
                const std::uint64_t lonely = ones & row & free;
                const bool none = lonely == 0;
                const bool single = (lonely & (lonely - 1)) == 0;
                ok = none ? cand != 0 : single & ((cand & lonely) != 0);
                taken = (none ? cand & (std::uint64_t{0} - cand) : lonely) & all_if(ok);
                // A refused scan leaves its last candidate as the destination.
                const int next = lowest(taken);
                destination[pick(ok | (cand != 0), h, kSink)] = ok ? next : highest(cand);
                contrainte_[pick(ok, h, kSink)] = slot_of_[h][next];
                // Net change of the counts of h's neighbours: +1 for the step
                // back, -1 for an accepted move.
                counts.shift(row & all_if(back & !ok), row & all_if(ok & !back));
            } else {
                ok = cand != 0;
                taken = cand & (std::uint64_t{0} - cand);
                destination[pick(ok, h, kSink)] = lowest(taken);
                moved_from |= (std::uint64_t{1} << h) & all_if(ok);
            }
            const int next = lowest(taken);
            const std::uint64_t next_row = knight_moves(taken);
            // Both ways on are worked out and one is picked, so that the
            // outcome of the move costs no jump.
            const int from = pick(ok, h, kSink);
            const int to = pick(ok, next, kSink);
            rest[from] = row & ~((taken << 1) - 1) & ~taken;
            origine[to] = h;
            index[to] = depth + 1;
            free = (free & ~taken) | ((std::uint64_t{1} << h) & ~all_if(ok));
            const int par_par = square_or_nowhere(origine[par]);
            const std::uint64_t par_rest = rest[par];
            const std::uint64_t par_row = row_of[par];
            // Masks rather than conditions: with no move, taken and next_row
            // are 0 and the step back's values come through.
            const std::uint64_t back_mask = ~all_if(ok);
            const int ok_int = -static_cast<int>(ok);
            const int new_h = (next & ok_int) | (par & ~ok_int);
            par = (h & ok_int) | (par_par & ~ok_int);
            h = new_h;
            avail = next_row | (par_rest & back_mask);
            row = next_row | (par_row & back_mask);
            depth += -1 - 2 * ok_int;  // +1 forward, -1 back
            back = !ok;

            if ((ok & (depth >= watch)) | refresh_due | (h == kNowhere)) [[unlikely]] {
                if (ok & (depth > m.max_index)) {
                    show_max_index(m, static_cast<std::int16_t>(depth));
                    watch = std::min(target, m.max_index + 1);
                }
                if (refresh_due) {
                    refresh_due = false;
                    show_time(m);
                }
                if (ok & (depth >= target)) break;
                if (h == kNowhere) {
                    out.start_exhausted = true;
                    break;
                }
            }
        }
    }
    for (int n = 0; n < kSquares; ++n) {
        index_[n] = static_cast<std::int16_t>(index[n]);
        origine_[n] = static_cast<std::int16_t>(origine[n]);
        destination_[n] = static_cast<std::int16_t>(destination[n]);
        // Without the dead-end test a move out of a square is always to its
        // destination, so the slot follows from it.
        if (!Detect && ((moved_from >> n) & 1u)) contrainte_[n] = slot_of_[n][destination[n]];
        if constexpr (Detect) count_[n] = static_cast<std::int16_t>(counts.count(n));
    }
    free_ = free;
    out.avance = avance;
    out.recule = recule;
    return out;
}

template <bool Detect, bool Live>
SearchKernel::Outcome SearchKernel::run(Module1& m, int head, int target, std::uint64_t avance,
                                        std::uint64_t recule, double limit) {
    if constexpr (!Live) {
        if (ascending_ && counts_fit_)
            return run_ascending<Detect>(m, head, target, avance, recule, limit);
    }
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
