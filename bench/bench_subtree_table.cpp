// SPDX-License-Identifier: MIT
// Does a table of settled subtrees pay on long plain runs?
//
// A subtree that fails is fixed by its head and its free squares: its forward
// attempts, its steps back and the highest step it reaches are the same each
// time the walk enters it. A table keyed by (head, free squares), filled for
// the last steps only and bounded in size, lets the walk add the stored counts
// instead of walking the subtree again. This benchmark measures, on one
// thread and without a form:
//
//  engine       the product's walk (plain_walk.h), the figure to beat
//  recursive    the same walk as a recursion, which the table needs, no table
//  table        the recursion with a table from step `from` on, 2^bits
//               entries of 24 bytes
//
// with the nodes walked (squares entered and not settled from the table), the
// probes that hit, the table's bytes and the time. Every variant must give
// the counts of the engine's walk; a benchmark that does not is reported as an
// error. The fields a skipped subtree would have written on the squares are
// not kept here: the figures say whether it is worth doing that at all.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "search/plain_walk.h"

namespace {

using pdc::plain::kKnight;

constexpr std::uint64_t bit(int n) {
    return std::uint64_t{1} << n;
}

struct Counts {
    std::uint64_t avance = 0;
    std::uint64_t recule = 0;
    int max_depth = 0;
    bool reached = false;
};

// Only what the walk needs to stop at the target; nothing is shown.
struct Silent {
    int target;
    int watch() const { return target; }
    std::uint64_t quiet_below() const { return UINT64_MAX; }
    bool moved_to(int depth, std::uint64_t, std::uint64_t) const { return depth >= target; }
    bool stepped(std::uint64_t, std::uint64_t) const { return true; }
};

Counts engine_walk(int start, int target) {
    pdc::plain::Walk w;
    w.free = ~std::uint64_t{0} & ~bit(start);
    w.h = start;
    w.depth = 1;
    w.path[0] = -1;
    w.path[1] = start;
    w.avail = kKnight.moves[start];
    Silent report{target};
    const pdc::plain::Stop stop = pdc::plain::walk(w, pdc::plain::KnightRows{}, report, UINT64_MAX);
    return {w.avance, w.recule, 0, stop == pdc::plain::Stop::Target};
}

class Table {
public:
    // bits == 0: no table.
    Table(int from, int bits)
        : from_(bits == 0 ? 65 : from),
          mask_(bits == 0 ? 0 : (std::size_t{1} << bits) - 1),
          entries_(bits == 0 ? 0 : mask_ + 1) {}

    int from() const { return from_; }
    std::size_t bytes() const { return entries_.size() * sizeof(Entry); }
    std::uint64_t hits = 0;
    std::uint64_t nodes = 0;

    bool find(int head, std::uint64_t free, Counts& out) {
        const Entry& e = entries_[slot(head, free)];
        if (e.free != free || e.head != head || e.avance == 0) return false;
        ++hits;
        out = {e.avance, e.recule, e.max_depth, false};
        return true;
    }
    void keep(int head, std::uint64_t free, const Counts& c) {
        if (c.avance > UINT32_MAX) return;
        entries_[slot(head, free)] = {
            free, static_cast<std::uint32_t>(c.avance), static_cast<std::uint32_t>(c.recule),
            static_cast<std::uint8_t>(head), static_cast<std::uint8_t>(c.max_depth)};
    }

private:
    struct Entry {
        std::uint64_t free = 0;
        std::uint32_t avance = 0;  // 0: empty (a subtree makes at least one attempt)
        std::uint32_t recule = 0;
        std::uint8_t head = 0;
        std::uint8_t max_depth = 0;
    };
    std::size_t slot(int head, std::uint64_t free) const {
        const std::uint64_t h = (free ^ (std::uint64_t(head) << 58)) * 0x9e3779b97f4a7c15ull;
        return static_cast<std::size_t>(h >> 20) & mask_;
    }

    int from_;
    std::size_t mask_;
    std::vector<Entry> entries_;
};

// The subtree entered at `head`, step `depth`, with `free` the squares still
// free: as plain::walk counts it, the step back off `head` included.
Counts visit(int head, std::uint64_t free, int depth, int target, Table& table) {
    Counts c;
    c.max_depth = depth;
    if (depth >= target) {
        c.reached = true;
        return c;
    }
    if (depth >= table.from()) {
        Counts stored;
        if (table.find(head, free, stored)) return stored;
    }
    ++table.nodes;
    std::uint64_t left = kKnight.moves[head];  // the row's squares after the last move
    for (std::uint64_t cand = kKnight.moves[head] & free; cand != 0; cand &= cand - 1) {
        const int n = pdc::plain::lowest(cand);
        left = kKnight.moves[head] & ~((bit(n) << 1) - 1);
        const std::uint64_t rest = free & ~bit(n);
        ++c.avance;
        if ((kKnight.moves[n] & rest) == 0 && depth + 1 < target) {
            // A dead end: one failed attempt there and the step back.
            c.avance += 1;
            c.recule += 1;
            if (depth + 1 > c.max_depth) c.max_depth = depth + 1;
            continue;
        }
        const Counts sub = visit(n, rest, depth + 1, target, table);
        c.avance += sub.avance;
        c.recule += sub.recule;
        if (sub.max_depth > c.max_depth) c.max_depth = sub.max_depth;
        if (sub.reached) {
            c.reached = true;
            return c;
        }
    }
    // The attempt that finds no free square, unless the last move taken was
    // the row's last (the walk back then passes the square at once), and the
    // step back.
    if (left != 0) ++c.avance;
    ++c.recule;
    if (depth >= table.from()) table.keep(head, free, c);
    return c;
}

Counts recursive_walk(int start, int target, Table& table) {
    Counts c = visit(start, ~std::uint64_t{0} & ~bit(start), 1, target, table);
    if (!c.reached) --c.recule;  // the walk ends on the start, which it does not step back off
    return c;
}

// Plain runs to 64 on one thread: a1 (30.5 million attempts), b1 (8.7
// million), and b3 (1.08 billion, about 3 s a run), which is tried on fewer
// tables.
constexpr int kStarts[] = {0, 1, 17};
constexpr int kLongStart = 17;

void BM_Engine(benchmark::State& state) {
    const int start = static_cast<int>(state.range(0));
    Counts c;
    for (auto _ : state) {
        c = engine_walk(start, 64);
        benchmark::DoNotOptimize(c);
    }
    state.counters["avance"] = static_cast<double>(c.avance);
    state.counters["ns_per_avance"] =
        benchmark::Counter(static_cast<double>(c.avance) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Table(benchmark::State& state) {
    const int start = static_cast<int>(state.range(0));
    const int from = static_cast<int>(state.range(1));
    const int bits = static_cast<int>(state.range(2));
    const Counts want = engine_walk(start, 64);
    Counts c;
    std::uint64_t nodes = 0, hits = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto table = std::make_unique<Table>(from, bits);
        state.ResumeTiming();
        c = recursive_walk(start, 64, *table);
        benchmark::DoNotOptimize(c);
        nodes = table->nodes;
        hits = table->hits;
        bytes = table->bytes();
    }
    if (c.avance != want.avance || c.recule != want.recule || c.reached != want.reached)
        state.SkipWithError("counts differ from the engine's walk");
    state.counters["nodes"] = static_cast<double>(nodes);
    state.counters["hits"] = static_cast<double>(hits);
    state.counters["MiB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
    state.counters["ns_per_avance"] =
        benchmark::Counter(static_cast<double>(c.avance) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void engine_args(benchmark::internal::Benchmark* b) {
    for (int start : kStarts) b->Arg(start);
    b->Unit(benchmark::kMillisecond)->Iterations(1);
}

void table_args(benchmark::internal::Benchmark* b) {
    for (int start : kStarts) {
        b->Args({start, 0, 0});  // the recursion alone
        for (int from : {40, 45, 50, 55})
            for (int bits : {16, 20, 24})
                if (start != kLongStart || ((from == 40 || from == 55) && bits != 20))
                    b->Args({start, from, bits});
    }
    b->ArgNames({"start", "from", "bits"});
    b->Unit(benchmark::kMillisecond)->Iterations(1);
}

}  // namespace

BENCHMARK(BM_Engine)->Apply(engine_args);
BENCHMARK(BM_Table)->Apply(table_args);

BENCHMARK_MAIN();
