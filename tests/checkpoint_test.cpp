// SPDX-License-Identifier: MIT
// Checkpoints: a stopped run written, read back and gone on with ends as the
// run made at once; anything damaged, foreign or inconsistent is refused
// with its cause.

#include <gtest/gtest.h>

#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "board/squares.h"
#include "checkpoint/checkpoint.h"
#include "search/search_tour.h"
#include "test_support.h"

using namespace pdc;

namespace {

// Makes checkpoints from real searches, encodes them with bytes_of and checks what
// decode_checkpoint returns. States are spoiled in two ways: bytes are changed and then resealed,
// or fields are changed before encoding, so that the checksum holds and the decoder gets as far as
// its checks of the content. The base states are a plain run stopped by its limit, a finished
// tour, and short ended paths built by ended_along. Refusals are compared by kind and, for the
// crafted states, also by the exact fault or field reported.
struct RunCase {
    bool detection;
    bool ordering;
    int start;
    int target;
};

// Builds a new board on each call, so two calls with the same case differ only by the limit. That
// lets a cut run be compared with a whole one.
RunResult run(const RunCase& s, std::uint64_t limit) {
    const Module1 m = test_support::start_board(s.start, s.ordering);
    SearchInput in;
    in.start = s.start;
    in.target = s.target;
    in.detect = s.detection;
    // The start already counts as step 1, so the highest step begins there and not at 0.
    in.max_index = 1;
    in.max_attempts = limit;
    QuietSink sink;
    return run_search(m.cases, m.nb, in, sink);
}

// The checkpoint of a1 plain to 64 stopped after a million attempts.
Checkpoint stopped_checkpoint() {
    // With this limit the run is cut well before its tour, which takes over 30 million attempts,
    // so the checkpoint is of a run still going on.
    const RunCase s{false, false, 0, 64};
    return checkpoint_of(run(s, 1000000), false, false, 0, "64", 1000000, 1.25);
}

std::vector<std::uint8_t> bytes_of(const Checkpoint& c) {
    const auto bytes = encode_checkpoint(c);
    // A refused encoding is recorded as a test failure, and the caller then gets an empty vector
    // instead of reading an optional without a value.
    EXPECT_TRUE(bytes.has_value());
    return bytes.value_or(std::vector<std::uint8_t>{});
}

// Puts the checksum right again after a change to the bytes before it.
void reseal(std::vector<std::uint8_t>& b) {
    // The last four bytes hold the checksum and are not covered by it. The vector must have at
    // least four bytes, or this subtraction wraps.
    const std::size_t end = b.size() - 4;
    const auto crc =
        static_cast<std::uint32_t>(crc32(crc32(0L, Z_NULL, 0), b.data(), static_cast<uInt>(end)));
    // The lowest byte goes first: 0x11223344 is stored as 44 33 22 11.
    for (int k = 0; k < 4; ++k) b[end + static_cast<std::size_t>(k)] = (crc >> (8 * k)) & 0xFFu;
}

// The checkpoint of a run with the dead-end test ended along a path given
// square by square: the path's squares as a run leaves them, the others as
// the set-up leaves them, the counts as the test keeps them.
Checkpoint ended_along(const std::vector<int>& path) {
    // The path must not be empty, and each step must be a knight move for its slot to be found.
    // For {17, 27, 10}, square 27 gets index 2 and origine 17, and square 17 gets destination 27.
    const int start = path.front();
    const auto size = static_cast<int>(path.size());
    // Target 1 ends the search on its start, which leaves a board where nothing else has been
    // taken. The text already holds the final size, since the decoder refuses a target that
    // differs from its text.
    Checkpoint c = checkpoint_of(run({true, false, start, 1}, kNoAttemptLimit), true, false, start,
                                 std::to_string(size), std::nullopt, 0.0);
    const Module1 m = test_support::start_board(start, false);
    for (std::size_t k = 1; k < path.size(); ++k) {
        const auto from = static_cast<std::size_t>(path[k - 1]);
        SquareState& to = c.squares[static_cast<std::size_t>(path[k])];
        to.free = false;
        to.index = static_cast<std::int16_t>(k + 1);
        to.origine = static_cast<std::int16_t>(from);
        c.squares[from].destination = static_cast<std::int16_t>(path[k]);
        // contrainte is the slot of the move taken within the row of the square left. The row of
        // 17 is 0, 2, 11, 27, 32, 34, so the move to 27 is slot 3.
        for (std::int16_t slot = 0; slot < 8; ++slot)
            if (m.nb[from][static_cast<std::size_t>(slot)] == path[k])
                c.squares[from].contrainte = slot;
    }
    c.head = path.back();
    // Replaces the target of 1 used for the short run, so that the target agrees with the text and
    // the path ends on it.
    c.target = c.max_index = size;
    // One attempt for each step after the start, as in a run that never steps back.
    c.avance = static_cast<std::uint64_t>(size - 1);
    for (std::size_t n = 0; n < 64; ++n) {
        std::int16_t count = 0;
        for (const int x : m.nb[n]) {
            if (x == kEndOfRow) break;
            // The head counts as a way in although it is taken, because the next move leaves from
            // it. After 17, 27, 10 the corner a1 has neighbours 10 and 17: the head 10 counts and
            // 17 doesn't, which gives 1.
            if (c.squares[static_cast<std::size_t>(x)].free || x == c.head) ++count;
        }
        c.squares[n].nborigine = count;
    }
    return c;
}

// Offsets in the body (docs/checkpoint.md): flags, start, target, head.
constexpr std::size_t kBody = 10;

}  // namespace

TEST(Checkpoint, AStoppedRunReadBackGoesOnAsTheRunMadeAtOnce) {
    const RunCase runs[] = {
        {false, false, 0, 64},  // 30 530 343 attempts
        {true, false, 2, 64},   // 1 531 524
        {false, true, 50, 64},  // 1 391 150
        {true, true, 50, 64},   // 221 859
    };
    for (const RunCase& s : runs) {
        const RunResult whole = run(s, kNoAttemptLimit);
        // The limit is taken from the whole run, so each case is stopped partway whatever its
        // length. The first one stops at 30 530 343 / 3 = 10 176 781 attempts.
        const RunResult cut = run(s, whole.avance / 3);
        // Without a real stop the comparison below would prove nothing about resuming.
        ASSERT_TRUE(cut.stopped_by_limit);
        const Checkpoint c =
            checkpoint_of(cut, s.detection, s.ordering, s.start, "64", whole.avance / 3, 2.5);
        const auto read = decode_checkpoint(bytes_of(c));
        // A failed read has to end the test here, because *read is used next. The kind is cast to
        // int so that it can be printed.
        ASSERT_TRUE(read.ok()) << int(read.error().kind);
        EXPECT_EQ(*read, c);

        // The resumed search is given only what was decoded: board and input both come from *read,
        // none of it from cut.
        const Module1 m = board_of(*read);
        SearchInput in = input_of(*read);
        in.max_attempts = kNoAttemptLimit;  // the limit raised on resuming
        QuietSink sink;
        const RunResult rest = run_search(m.cases, m.nb, in, sink);
        // The totals equal those of the whole run, so the counters have to carry on from the
        // checkpoint and not restart at 0.
        EXPECT_EQ(rest.avance, whole.avance);
        EXPECT_EQ(rest.recule, whole.recule);
        EXPECT_EQ(rest.max_index, whole.max_index);
        EXPECT_EQ(rest.path, whole.path);
        // Squares off the path are compared too. They keep values from moves since taken back, and
        // these must also come out as in the unbroken run.
        for (std::size_t n = 0; n < 64; ++n) {
            EXPECT_EQ(rest.cases[n].index, whole.cases[n].index) << n;
            EXPECT_EQ(rest.cases[n].destination, whole.cases[n].destination) << n;
            EXPECT_EQ(rest.cases[n].contrainte, whole.cases[n].contrainte) << n;
            EXPECT_EQ(rest.cases[n].nborigine, whole.cases[n].nborigine) << n;
        }
    }
}

TEST(Checkpoint, EndedRunsAndLimitsOfZeroReadBack) {
    // A run that reached its target, one whose start ran out of moves, and
    // a limit of 0 attempts: each reads back as it was written.
    const RunCase to_55{true, true, 9, 55};
    Checkpoint reached =
        checkpoint_of(run(to_55, kNoAttemptLimit), true, true, 9, "55", std::nullopt, 0.0);
    EXPECT_TRUE(reached.ended);
    // A limit of 0 is a real limit, unlike std::nullopt, which stands for none. The run stops
    // before reaching its target, so it must not be marked as ended.
    Checkpoint none = checkpoint_of(run(to_55, 0), true, true, 9, "55", 0, 0.0);
    EXPECT_FALSE(none.ended);
    // Targets 0 and 1 end at once on the start, with the set-up's counts.
    const Checkpoint at_0 = checkpoint_of(run({true, false, 9, 0}, kNoAttemptLimit), true, false, 9,
                                          "0", std::nullopt, 0.0);
    // The text "1.4" is read as target 1. The checkpoint keeps the text as typed, and the decoder
    // must come to the same target from it.
    const Checkpoint at_1 = checkpoint_of(run({false, true, 9, 1}, kNoAttemptLimit), false, true, 9,
                                          "1.4", std::nullopt, 0.0);
    EXPECT_TRUE(at_0.ended && at_1.ended);
    // b3, d4, c2: a1 keeps its way in through the head.
    const Checkpoint along = ended_along({17, 27, 10});
    for (const Checkpoint& c : {reached, none, at_0, at_1, along}) {
        const auto read = decode_checkpoint(bytes_of(c));
        ASSERT_TRUE(read.ok()) << int(read.error().kind);
        EXPECT_EQ(*read, c);
    }
}

// The expected kinds also fix which check speaks first: a file one byte short is reported as
// Truncated and not as Damaged, although its checksum can't match either.
TEST(Checkpoint, DamagedForeignOrInconsistentBytesAreRefusedWithTheirCause) {
    using Kind = CheckpointError::Kind;
    const std::vector<std::uint8_t> good = bytes_of(stopped_checkpoint());
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        Kind kind;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}, Kind::Empty});
    cases.push_back(
        {"a tour file", {'P', 'C', 'V', 'T', 1, 0, 1, 1, 0, 0, 0, 0}, Kind::NotCheckpoint});
    // The body begins at byte 10, so seven bytes end inside the header.
    cases.push_back({"half a header", {good.begin(), good.begin() + 7}, Kind::Truncated});
    cases.push_back({"the checksum cut", {good.begin(), good.end() - 1}, Kind::Truncated});
    // Each case changes its own copy of the good bytes, so changes don't add up. Resealing lets a
    // change get past the checksum to the check it is meant for.
    auto with = [&](const char* what, auto change, Kind kind, bool resealed = true) {
        std::vector<std::uint8_t> b = good;
        change(b);
        if (resealed) reseal(b);
        cases.push_back({what, b, kind});
    };
    with(
        "version 2", [](auto& b) { b[4] = 2; }, Kind::Version);
    // Left unsealed, since the wrong checksum is the fault expected here.
    with(
        "a flipped counter bit", [](auto& b) { b[kBody + 6] ^= 1; }, Kind::Damaged, false);
    // Resealing would take the last four bytes as the checksum, and with one byte added these are
    // no longer the stored one.
    with(
        "a byte after the checksum", [](auto& b) { b.push_back(0); }, Kind::TrailingBytes, false);
    with(
        "an unknown flag", [](auto& b) { b[kBody] |= 0x80; }, Kind::BadValue);
    // Squares run from 0 to 63, so 64 is the first value out of range. The target may be 64, which
    // is why the next case needs 65.
    with(
        "start 64", [](auto& b) { b[kBody + 1] = 64; }, Kind::BadValue);
    with(
        "target 65", [](auto& b) { b[kBody + 2] = 65; }, Kind::BadValue);
    // Square 1 is a valid start in itself; it is refused only because the path begins on a1,
    // square 0.
    with(
        "a start that is not the path's", [](auto& b) { b[kBody + 1] = 1; },
        Kind::InconsistentState);
    with(
        "the head moved", [](auto& b) { b[kBody + 3] = 17; }, Kind::InconsistentState);
    for (const Case& c : cases) {
        const auto read = decode_checkpoint(c.bytes);
        EXPECT_FALSE(read.ok()) << c.what;
        EXPECT_EQ(read.error().kind, c.kind) << c.what;
    }
}

// These changes are made before encoding, and bytes_of expects the encoding to succeed. So
// encode_checkpoint writes such values and it is the decoder that refuses them.
TEST(Checkpoint, FieldsOutOfRangeAreRefused) {
    using Kind = CheckpointError::Kind;
    struct Case {
        const char* what;
        // The lambdas in the table capture nothing, so they convert to this plain function
        // pointer.
        void (*spoil)(Checkpoint&);
        Kind kind;
    };
    const Case cases[] = {
        {"seconds not a number",
         [](Checkpoint& c) { c.seconds = std::numeric_limits<double>::quiet_NaN(); },
         Kind::BadValue},
        {"negative seconds", [](Checkpoint& c) { c.seconds = -1; }, Kind::BadValue},
        {"a square of the path freed", [](Checkpoint& c) { c.squares[10].free = true; },
         Kind::InconsistentState},
        {"a highest step below the head's", [](Checkpoint& c) { c.max_index = 2; },
         Kind::InconsistentState},
        {"a first slot past the row", [](Checkpoint& c) { c.first_slot = 8; },
         Kind::InconsistentState},
    };
    for (const Case& k : cases) {
        // A new checkpoint for each case, so that only one field is wrong at a time.
        Checkpoint c = stopped_checkpoint();
        k.spoil(c);
        const auto read = decode_checkpoint(bytes_of(c));
        EXPECT_FALSE(read.ok()) << k.what;
        EXPECT_EQ(read.error().kind, k.kind) << k.what;
    }
}

namespace {

// The checkpoint of a tour: c7 to 64 with both options, ended.
Checkpoint tour_checkpoint() {
    const RunCase s{true, true, 50, 64};
    return checkpoint_of(run(s, kNoAttemptLimit), true, true, 50, "64", std::nullopt, 3.0);
}

// Only the start taken, marked as out of moves: the state no run to a target
// of 0 to 64 leaves, in its three forms.
void out_of_moves(Checkpoint& c, int head) {
    // Frees everything but the start and leaves the counters as the base run had them. The same
    // helper can therefore be tried with a stopped run's counters and with a full tour's.
    for (std::size_t n = 0; n < 64; ++n)
        if (static_cast<int>(n) != c.start) c.squares[n].free = true;
    c.ended = true;
    c.start_exhausted = true;
    c.head = head;
    // An ended checkpoint whose first slot is 1 is refused as EndedFirstSlot, so 0 keeps that
    // fault from hiding the one wanted here.
    c.first_slot = 0;
}

// The board as a "path" a1, b1, c1... in rank order, its steps one by one.
void rank_order(Checkpoint& c) {
    c = tour_checkpoint();
    // The base tour starts on square 50; start and head are moved to the two ends of the new path.
    c.start = 0;
    c.head = 63;
    for (std::size_t n = 0; n < 64; ++n) {
        SquareState& s = c.squares[n];
        s.free = false;
        // Steps, origins and destinations all agree with each other, so the moves are what is left
        // to refuse: 0 to 1 is no knight move.
        s.index = static_cast<std::int16_t>(n + 1);
        // The start has no square before it and gets -1. The cast to int comes before the
        // subtraction because n is unsigned.
        s.origine = static_cast<std::int16_t>(n == 0 ? -1 : static_cast<int>(n) - 1);
        s.destination = static_cast<std::int16_t>(n + 1 < 64 ? n + 1 : 0);
    }
}

// b3, d4, c2, e1: a1's two neighbours taken, neither of them the head.
Checkpoint cut_off_corner() {
    // With the head on 4, the neighbours 10 and 17 of a1 are both taken and neither is the head,
    // so its count is 0. The path without e1 leaves that count at 1 and is accepted.
    return ended_along({17, 27, 10, 4});
}

// One refused state: base makes a valid checkpoint, spoil changes it, and the rest is the expected
// error. The test compares all of these details, so a row that leaves out run or state also
// requires them to be None.
struct Craft {
    const char* what;
    Checkpoint (*base)();
    void (*spoil)(Checkpoint&);
    CheckpointError::Kind kind;
    RunFault run = RunFault::None;
    StateFault state = StateFault::None;
    const char* field = "";
};

}  // namespace

TEST(Checkpoint, StatesThatNoRunLeavesAreRefusedWithTheirCause) {
    using Kind = CheckpointError::Kind;
    const Craft crafts[] = {
        {"out of moves, the head another square", stopped_checkpoint,
         [](Checkpoint& c) { out_of_moves(c, 17); }, Kind::InconsistentState,
         RunFault::StartOutOfMoves},
        {"out of moves, the head the start", stopped_checkpoint,
         [](Checkpoint& c) { out_of_moves(c, c.start); }, Kind::InconsistentState,
         RunFault::StartOutOfMoves},
        {"out of moves, with the counters of a run", tour_checkpoint,
         [](Checkpoint& c) { out_of_moves(c, c.start); }, Kind::InconsistentState,
         RunFault::StartOutOfMoves},
        {"ended on a path of no knight moves", tour_checkpoint, rank_order, Kind::InconsistentState,
         RunFault::NotKnightMove},
        {"ended with target 10 and a whole tour", tour_checkpoint,
         [](Checkpoint& c) {
             // Target and text change together. With the target alone, the refusal would be
             // TargetNotObjective, as in the row with target 60, and the end off the target would
             // not be reached.
             c.target = 10;
             c.objectif = "10";
         },
         Kind::InconsistentState, RunFault::EndedOffTarget},
        {"not ended with the tour made", tour_checkpoint, [](Checkpoint& c) { c.ended = false; },
         Kind::InconsistentState, RunFault::RunningAtTarget},
        {"target 60 with the text 64", stopped_checkpoint, [](Checkpoint& c) { c.target = 60; },
         Kind::TargetNotObjective},
        {"a text that reads no target", stopped_checkpoint,
         [](Checkpoint& c) { c.objectif = "abc"; }, Kind::TargetNotObjective},
        {"counters near 2^64", stopped_checkpoint,
         [](Checkpoint& c) {
             // Gives avance 2^64 - 11 and recule 2^64 - 111. Both are past the highest count
             // allowed, and the error names avance. The limit is removed so that there is none for
             // the counters to exceed.
             c.avance = ~std::uint64_t{0} - 10;
             c.recule = c.avance - 100;
             c.max_attempts.reset();
         },
         Kind::BadValue, RunFault::None, StateFault::None, "avance"},
        {"steps back past 2^53", stopped_checkpoint,
         [](Checkpoint& c) { c.recule = kMaxCheckpointCount + 1; }, Kind::BadValue, RunFault::None,
         StateFault::None, "recule"},
        {"a limit past 2^53", stopped_checkpoint,
         [](Checkpoint& c) { c.max_attempts = kMaxCheckpointCount + 1; }, Kind::BadValue,
         RunFault::None, StateFault::None, "limit"},
        {"more steps back than attempts", stopped_checkpoint, [](Checkpoint& c) { c.avance = 10; },
         Kind::InconsistentState, RunFault::Counters},
        {"attempts that no steps back follow", stopped_checkpoint,
         [](Checkpoint& c) { c.avance = 3 * c.recule; }, Kind::InconsistentState,
         RunFault::Counters},
        {"a highest step at the target of a run going on", stopped_checkpoint,
         [](Checkpoint& c) { c.max_index = 64; }, Kind::InconsistentState, RunFault::HighestStep},
        {"ended with moves of the head tried", tour_checkpoint,
         [](Checkpoint& c) { c.first_slot = 1; }, Kind::InconsistentState,
         RunFault::EndedFirstSlot},
        {"a destination off the path", tour_checkpoint,
         [](Checkpoint& c) { c.squares[static_cast<std::size_t>(c.start)].destination = 0; },
         Kind::InconsistentState, RunFault::Destination},
        {"an ended path that leaves by another slot", tour_checkpoint,
         [](Checkpoint& c) { c.squares[static_cast<std::size_t>(c.start)].contrainte ^= 1; },
         Kind::InconsistentState, RunFault::None, StateFault::PathSlot},
        {"ended with a count changed", tour_checkpoint,
         [](Checkpoint& c) { c.squares[5].nborigine = 3; }, Kind::InconsistentState, RunFault::None,
         StateFault::Counts},
        {"counts of the dead-end test on a plain run", stopped_checkpoint,
         [](Checkpoint& c) { c.squares[40].nborigine -= 1; }, Kind::InconsistentState,
         RunFault::None, StateFault::Counts},
        {"a stale step of 64", stopped_checkpoint,
         [](Checkpoint& c) {
             // Changes only squares off the path, whose steps are left over from moves taken back.
             // Step 64 would be a whole tour, so no square given back can have held it.
             for (SquareState& s : c.squares)
                 if (s.free) s.index = 64;
         },
         Kind::BadSquareField, RunFault::None, StateFault::None, "index"},
        {"a stale slot past its row", stopped_checkpoint,
         [](Checkpoint& c) {
             // A row has at most eight moves, in slots 0 to 7, so 8 is past the end for every
             // square.
             for (SquareState& s : c.squares)
                 if (s.free) s.contrainte = 8;
         },
         Kind::BadSquareField, RunFault::None, StateFault::None, "contrainte"},
        {"a stale slot one past its row", stopped_checkpoint,
         [](Checkpoint& c) {
             // Sets each free square's slot to its number of moves, one past its last slot. A
             // corner has 2 moves in slots 0 and 1 and would get 2, a value that is valid on
             // squares with more moves, so the check has to go by the square's own row.
             for (std::size_t n = 0; n < 64; ++n) {
                 std::int16_t moves = 0;
                 for (int to = 0; to < 64; ++to) moves += knight_move(static_cast<int>(n), to);
                 if (c.squares[n].free) c.squares[n].contrainte = moves;
             }
         },
         Kind::BadSquareField, RunFault::None, StateFault::None, "contrainte"},
        {"ended with the dead-end test and a square cut off", cut_off_corner, [](Checkpoint&) {},
         Kind::InconsistentState, RunFault::None, StateFault::CutOff},
        {"a stale origine off the board", stopped_checkpoint,
         [](Checkpoint& c) {
             // Origins are squares from 0 to 63, or -1 for a start, so 64 is just outside. The
             // field is checked on free squares as well.
             for (SquareState& s : c.squares)
                 if (s.free) s.origine = 64;
         },
         Kind::BadSquareField, RunFault::None, StateFault::None, "origine"},
    };
    for (const Craft& k : crafts) {
        Checkpoint c = k.base();
        k.spoil(c);
        const auto read = decode_checkpoint(bytes_of(c));
        // Ends the test at the first state accepted by mistake, since there would be no error to
        // read below.
        ASSERT_FALSE(read.ok()) << k.what;
        EXPECT_EQ(read.error().kind, k.kind) << k.what;
        EXPECT_EQ(read.error().run, k.run) << k.what;
        EXPECT_EQ(read.error().state, k.state) << k.what;
        // Compares the characters; EXPECT_EQ on two const char* would compare the pointers.
        EXPECT_STREQ(read.error().field, k.field) << k.what;
    }
}

TEST(Checkpoint, ALimitMustAgreeWithItsFlag) {
    std::vector<std::uint8_t> b = bytes_of(stopped_checkpoint());
    // Clears one bit of the flags byte and leaves the others. The limit's own bytes stay, so the
    // file holds a number that its flags say is not there.
    b[kBody] &= ~std::uint8_t{4};  // the limit of a million kept, its flag cleared
    reseal(b);
    const auto read = decode_checkpoint(b);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().kind, CheckpointError::Kind::LimitWithoutFlag);
    // The error carries the limit that was found, so a message can show it.
    EXPECT_EQ(read.error().number, 1000000u);
    // A limit of 2^53, the command's highest, is one a run keeps.
    Checkpoint c = stopped_checkpoint();
    // The bound is inclusive: this value is accepted, while one more is refused in the table of
    // crafted states.
    c.max_attempts = kMaxCheckpointCount;
    EXPECT_TRUE(decode_checkpoint(bytes_of(c)).ok());
}

TEST(Checkpoint, TextsThatNoCheckpointHoldsAreNotWritten) {
    Checkpoint c = stopped_checkpoint();
    // The byte 0xFF can't occur in UTF-8. Unlike a number out of range, a text like this is
    // refused when writing, so no bytes are made.
    c.objectif = "55\xff";
    EXPECT_FALSE(encode_checkpoint(c).has_value());
    // One byte over the longest text, to fix the bound from above; the padded text below fixes it
    // from within.
    c.objectif = std::string(kMaxCheckpointText + 1, '5');
    EXPECT_FALSE(encode_checkpoint(c).has_value());
    // As long as a checkpoint holds, and still read as the run's target.
    c.objectif = "64" + std::string(kMaxCheckpointText - 2, ' ');
    const auto bytes = encode_checkpoint(c);
    ASSERT_TRUE(bytes.has_value());
    // Decoding reads the target from the text again, so the padding must not change 64 or the
    // checkpoint would be refused for a target that differs.
    EXPECT_TRUE(decode_checkpoint(*bytes).ok());
}
