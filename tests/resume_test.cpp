// SPDX-License-Identifier: MIT
// A run stopped anywhere and gone on with from what it gave back ends as the
// same run made at once: every field of every square, the counters, the
// highest step, and the reports in the same order, on one thread and shared
// out, for every option set.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "board/module1.h"
#include "checkpoint/checkpoint.h"
#include "search/parallel_search.h"
#include "search/search_tour.h"
#include "test_support.h"

using namespace pdc;

namespace {

// One report of a run.
struct Report {
    enum Kind { Highest, Tick, Shown, Cleared } kind;
    std::uint64_t value;
    bool operator==(const Report&) const = default;
};

// Every report of a run, in order.
class Recorder final : public SearchSink {
public:
    explicit Recorder(bool live) : live_(live) {}
    void new_highest(int step) override { seen.push_back({Report::Highest, std::uint64_t(step)}); }
    bool tick(std::uint64_t avance, std::uint64_t) override {
        seen.push_back({Report::Tick, avance});
        return true;
    }
    bool draws_live() const override { return live_; }
    void square_shown(int n, int step) override {
        seen.push_back({Report::Shown, std::uint64_t(n) * 100 + std::uint64_t(step)});
    }
    void square_cleared(int n) override { seen.push_back({Report::Cleared, std::uint64_t(n)}); }
    std::vector<Report> seen;

private:
    const bool live_;
};

struct RunCase {
    bool detect;
    bool ordering;
    int start;
    int target;
};

Module1 board_for(const RunCase& s) {
    return test_support::start_board(s.start, s.ordering);
}

SearchInput input_for(const RunCase& s, const SearchSharing& sharing) {
    SearchInput in;
    in.start = s.start;
    in.target = s.target;
    in.detect = s.detect;
    in.max_index = 1;
    in.sharing = sharing;
    return in;
}

// The input that goes on from where r stopped.
SearchInput going_on(SearchInput in, const RunResult& r) {
    in.start = r.head;
    in.first_slot = r.first_slot;
    in.avance = r.avance;
    in.recule = r.recule;
    in.max_index = r.max_index;
    return in;
}

void expect_same(const RunResult& want, const RunResult& got, const std::string& where) {
    ASSERT_EQ(got.avance, want.avance) << where;
    ASSERT_EQ(got.recule, want.recule) << where;
    ASSERT_EQ(got.max_index, want.max_index) << where;
    ASSERT_EQ(got.length, want.length) << where;
    ASSERT_EQ(got.path, want.path) << where;
    ASSERT_EQ(got.stopped(), want.stopped()) << where;
    ASSERT_EQ(got.start_exhausted, want.start_exhausted) << where;
    ASSERT_TRUE(test_support::same_board(want.cases, got.cases)) << where;
}

// Where r stopped, as the checkpoint a run writes and reads back: the reader
// takes every state a run leaves, whatever stopped it.
Checkpoint through_checkpoint(const RunCase& s, const RunResult& r, std::uint64_t limit) {
    const Checkpoint c =
        checkpoint_of(r, s.detect, s.ordering, s.start, std::to_string(s.target),
                      limit == kNoAttemptLimit ? std::nullopt : std::optional(limit), 1.0);
    const auto bytes = encode_checkpoint(c);
    EXPECT_TRUE(bytes.has_value());
    if (!bytes) return c;
    auto read = decode_checkpoint(*bytes);
    EXPECT_TRUE(read) << "refused: kind " << int(read.error().kind) << ", state "
                      << int(read.error().state) << ", run " << int(read.error().run) << ", "
                      << read.error().field;
    return read ? *read : c;
}

// The run of s cut after each attempt count of cuts (ascending), each piece
// going on from the checkpoint of the one before, the last one unlimited.
RunResult in_pieces(const RunCase& s, const std::vector<std::uint64_t>& cuts, SearchPool* pool,
                    const SearchSharing& sharing, bool live, std::vector<Report>& seen) {
    const Module1 m = board_for(s);
    SearchInput in = input_for(s, sharing);
    RunResult r;
    Board cases = m.cases;
    for (std::size_t k = 0;; ++k) {
        in.max_attempts = k < cuts.size() ? cuts[k] : kNoAttemptLimit;
        Recorder sink(live);
        r = run_search(cases, m.nb, in, sink, pool);
        seen.insert(seen.end(), sink.seen.begin(), sink.seen.end());
        const Checkpoint c = through_checkpoint(s, r, in.max_attempts);
        if (k >= cuts.size() || !r.stopped()) break;
        cases = board_of(c).cases;
        const SearchInput want = going_on(in, r);
        in = input_of(c);
        in.sharing = want.sharing;
        EXPECT_EQ((std::array{in.start, in.first_slot, in.target, in.max_index}),
                  (std::array{want.start, want.first_slot, want.target, want.max_index}));
        EXPECT_EQ(in.avance, want.avance);
        EXPECT_EQ(in.recule, want.recule);
    }
    return r;
}

std::string describe(const RunCase& s, const std::vector<std::uint64_t>& cuts) {
    std::ostringstream d;
    d << (s.detect ? "detection" : "plain") << (s.ordering ? "+ordering" : "") << " from "
      << s.start << " to " << s.target << " cut at";
    for (std::uint64_t c : cuts) d << ' ' << c;
    return d.str();
}

// Start squares: a1 0, b1 1, c1 2, e1 4, c2 10, a6 40, c7 50, h8 63.
const RunCase kRuns[] = {
    {false, false, 0, 64},   // 30 530 343 attempts
    {false, false, 1, 64},   // 8 653 941
    {false, false, 0, 62},   // 5 530 384
    {false, false, 63, 62},  // 1 185 988
    {true, false, 0, 64},    // 734 973
    {true, false, 2, 64},    // 1 531 524
    {true, false, 63, 62},   // 164 089
    {false, true, 50, 64},   // 1 391 150
    {false, true, 40, 64},   // 82 010
    {true, true, 50, 64},    // 221 859
    {true, true, 0, 64},     // 4 283
};
// The live display reports every square: shorter runs.
const RunCase kLiveRuns[] = {
    {false, false, 4, 64},  // 787 061
    {true, false, 0, 64},   // 734 973
    {true, false, 10, 62},  // 79 400
    {false, true, 40, 64},  // 82 010
    {true, true, 50, 64},   // 221 859
};

void check_every_cut(std::span<const RunCase> runs, SearchPool* pool, const SearchSharing& sharing,
                     bool live) {
    for (const RunCase& s : runs) {
        std::vector<Report> want_seen;
        const RunResult want = in_pieces(s, {}, pool, sharing, live, want_seen);
        ASSERT_FALSE(want.stopped());
        const std::uint64_t n = want.avance;
        const std::vector<std::vector<std::uint64_t>> cut_sets = {
            {1},
            {n / 2},
            {n - 1},
            {7999, 8000, 8001},
            {n / 5, 2 * n / 5, 3 * n / 5, 4 * n / 5},
            {n / 3, n / 3, n / 3 + 1},  // a piece of no attempt at all
        };
        for (const auto& cuts : cut_sets) {
            std::vector<Report> seen;
            const RunResult got = in_pieces(s, cuts, pool, sharing, live, seen);
            expect_same(want, got, describe(s, cuts));
            ASSERT_EQ(seen, want_seen) << describe(s, cuts);
            if (testing::Test::HasFatalFailure()) return;
        }
    }
}

}  // namespace

TEST(Resume, ARunInPiecesIsTheRunMadeAtOnceOnOneThread) {
    check_every_cut(kRuns, nullptr, SearchSharing{}, false);
}

TEST(Resume, ARunInPiecesIsTheRunMadeAtOnceWithTheLiveDisplay) {
    check_every_cut(kLiveRuns, nullptr, SearchSharing{}, true);
}

TEST(Resume, ARunInPiecesIsTheRunMadeAtOnceSharedOut) {
    // Shared at once and finely, so that every piece is shared and the pieces
    // start below the split depth as well as above it.
    SearchPool pool(3);
    check_every_cut(kRuns, &pool,
                    SearchSharing{.alone_for = 0, .split_depth = 20, .detect_split_depth = 18},
                    false);
}

TEST(Resume, ARunGoesOnFromItsLimitWithExactCountsPast2To53) {
    // The counters are whole numbers: a run that goes on from counts past the
    // range a 64-bit float counts exactly in keeps counting one by one.
    const RunCase s{false, false, 0, 20};
    const Module1 m = board_for(s);
    SearchInput in = input_for(s, SearchSharing{});
    const std::uint64_t from = (std::uint64_t{1} << 53) + 1;
    in.avance = from;
    in.recule = from;
    Recorder sink(false);
    const RunResult r = run_search(m.cases, m.nb, in, sink);
    SearchInput plain_in = input_for(s, SearchSharing{});
    Recorder plain_sink(false);
    const RunResult p = run_search(m.cases, m.nb, plain_in, plain_sink);
    EXPECT_EQ(r.avance, from + p.avance);
    EXPECT_EQ(r.recule, from + p.recule);
}

TEST(Resume, AStateNoRunLeavesIsRefused) {
    const RunCase s{true, false, 0, 64};
    const Module1 good = board_for(s);
    struct Case {
        const char* what;
        void (*spoil)(Module1&, SearchInput&);
    };
    const Case cases[] = {
        {"head off the board", [](Module1&, SearchInput& in) { in.start = 64; }},
        {"first slot past the row", [](Module1&, SearchInput& in) { in.first_slot = 3; }},
        {"target past 64", [](Module1&, SearchInput& in) { in.target = 65; }},
        {"head free", [](Module1& m, SearchInput&) { m.cases[0].free = kTrue; }},
        {"head's step 0", [](Module1& m, SearchInput&) { m.cases[0].index = 0; }},
        {"a path whose steps do not follow",
         [](Module1& m, SearchInput& in) {
             m.cases[10].free = kFalse;
             m.cases[10].index = 3;
             m.cases[10].origine = 0;
             in.start = 10;
         }},
        {"counts that do not follow the board",
         [](Module1& m, SearchInput&) { m.cases[20].nborigine = 1; }},
        {"rows that are not knight moves", [](Module1& m, SearchInput&) { m.nb[5][0] = 6; }},
    };
    for (const Case& c : cases) {
        Module1 m = good;
        SearchInput in = input_for(s, SearchSharing{});
        c.spoil(m, in);
        Recorder sink(false);
        EXPECT_THROW((void)run_search(m.cases, m.nb, in, sink), std::invalid_argument) << c.what;
    }
}
