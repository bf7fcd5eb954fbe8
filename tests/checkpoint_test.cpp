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

#include "checkpoint/checkpoint.h"
#include "search/search_tour.h"
#include "test_support.h"

using namespace pdc;

namespace {

// Runs searches on a fixed set of settings, stops them early and checks that their checkpoint
// survives encoding, decoding and resuming with the same counters, path and squares. The refusal
// tests start from one stopped run and spoil it in two ways: some change the encoded bytes, others
// change the fields before encoding. Bytes changed before the checksum need a new checksum, or the
// decoder would refuse them for that alone and the field under test would go unchecked.
struct RunCase {
    bool detection;
    bool ordering;
    int start;
    int target;
};

// Builds the board anew for each call, so runs share no state and equal settings can be compared.
// A limit of 0 is a real limit; running to the end takes kNoAttemptLimit.
RunResult run(const RunCase& s, std::uint64_t limit) {
    const Module1 m = test_support::start_board(s.start, s.ordering);
    SearchInput in;
    in.start = s.start;
    in.target = s.target;
    in.detect = s.detection;
    in.max_index = 1;
    in.max_attempts = limit;
    QuietSink sink;
    return run_search(m.cases, m.nb, in, sink);
}

// The checkpoint of a1 plain to 64 stopped after a million attempts.
Checkpoint stopped_checkpoint() {
    const RunCase s{false, false, 0, 64};
    return checkpoint_of(run(s, 1000000), false, false, 0, "64", 1000000, 1.25);
}

// A failed encoding is recorded without stopping the test and gives an empty vector, which the
// decoder then refuses as Empty.
std::vector<std::uint8_t> bytes_of(const Checkpoint& c) {
    const auto bytes = encode_checkpoint(c);
    EXPECT_TRUE(bytes.has_value());
    return bytes.value_or(std::vector<std::uint8_t>{});
}

// Puts the checksum right again after a change to the bytes before it.
void reseal(std::vector<std::uint8_t>& b) {
    const std::size_t end = b.size() - 4;
    const auto crc =
        static_cast<std::uint32_t>(crc32(crc32(0L, Z_NULL, 0), b.data(), static_cast<uInt>(end)));
    for (int k = 0; k < 4; ++k) b[end + static_cast<std::size_t>(k)] = (crc >> (8 * k)) & 0xFFu;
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
        // A third of the full count is sure to fall before the end: 1 531 524 attempts give a
        // limit of 510 508.
        const RunResult cut = run(s, whole.avance / 3);
        // Had the run ended by itself, resuming would have nothing left to do and the comparison
        // would prove nothing.
        ASSERT_TRUE(cut.stopped_by_limit);
        const Checkpoint c =
            checkpoint_of(cut, s.detection, s.ordering, s.start, "64", whole.avance / 3, 2.5);
        const auto read = decode_checkpoint(bytes_of(c));
        ASSERT_TRUE(read.ok()) << int(read.error().kind);
        EXPECT_EQ(*read, c);

        // Board and input come from the decoded checkpoint alone, so whatever the encoding lost
        // would show up in the resumed run.
        const Module1 m = board_of(*read);
        SearchInput in = input_of(*read);
        in.max_attempts = kNoAttemptLimit;  // the limit raised on resuming
        QuietSink sink;
        const RunResult rest = run_search(m.cases, m.nb, in, sink);
        // The counters are totals over both pieces, not those of the second piece.
        EXPECT_EQ(rest.avance, whole.avance);
        EXPECT_EQ(rest.recule, whole.recule);
        EXPECT_EQ(rest.max_index, whole.max_index);
        EXPECT_EQ(rest.path, whole.path);
        // An equal path is not enough: the state left on squares outside it must match too.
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
    // The limit of 0 must stay distinct from the absent limit (nullopt) of the run above once read
    // back.
    Checkpoint none = checkpoint_of(run(to_55, 0), true, true, 9, "55", 0, 0.0);
    EXPECT_FALSE(none.ended);
    for (const Checkpoint& c : {reached, none}) {
        const auto read = decode_checkpoint(bytes_of(c));
        ASSERT_TRUE(read.ok()) << int(read.error().kind);
        EXPECT_EQ(*read, c);
    }
}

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
    // These 12 bytes are fewer than a 10-byte header and a 4-byte checksum, yet the cause expected
    // is the foreign marker, not the length.
    cases.push_back(
        {"a tour file", {'P', 'C', 'V', 'T', 1, 0, 1, 1, 0, 0, 0, 0}, Kind::NotCheckpoint});
    cases.push_back({"half a header", {good.begin(), good.begin() + 7}, Kind::Truncated});
    cases.push_back({"the checksum cut", {good.begin(), good.end() - 1}, Kind::Truncated});
    // Each case changes its own copy of the good bytes. Resealing is the default; it is turned off
    // where the checksum mismatch is itself the subject, or where a byte follows the checksum and
    // resealing would overwrite the wrong four bytes.
    auto with = [&](const char* what, auto change, Kind kind, bool resealed = true) {
        std::vector<std::uint8_t> b = good;
        change(b);
        if (resealed) reseal(b);
        cases.push_back({what, b, kind});
    };
    with(
        "version 2", [](auto& b) { b[4] = 2; }, Kind::Version);
    with(
        "a flipped counter bit", [](auto& b) { b[kBody + 6] ^= 1; }, Kind::Damaged, false);
    with(
        "a byte after the checksum", [](auto& b) { b.push_back(0); }, Kind::TrailingBytes, false);
    with(
        "an unknown flag", [](auto& b) { b[kBody] |= 0x80; }, Kind::BadValue);
    with(
        "start 64", [](auto& b) { b[kBody + 1] = 64; }, Kind::BadValue);
    // 65 is the first target refused, as the good checkpoint itself aims at 64.
    with(
        "target 65", [](auto& b) { b[kBody + 2] = 65; }, Kind::BadValue);
    // Square 1 is in range, so only the comparison with the path, which starts at 0, can refuse
    // it.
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

TEST(Checkpoint, FieldsOutOfRangeAreRefused) {
    using Kind = CheckpointError::Kind;
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas below cannot capture anything.
        void (*spoil)(Checkpoint&);
        Kind kind;
    };
    // These values pass the encoder, so it is the decoder that must refuse them. NaN needs its own
    // case because it compares false with everything: a test for seconds below 0 would let it
    // through.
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
        // A fresh checkpoint for each case, so that one spoiled field cannot hide behind another.
        Checkpoint c = stopped_checkpoint();
        k.spoil(c);
        const auto read = decode_checkpoint(bytes_of(c));
        EXPECT_FALSE(read.ok()) << k.what;
        EXPECT_EQ(read.error().kind, k.kind) << k.what;
    }
}

TEST(Checkpoint, TextsThatNoCheckpointHoldsAreNotWritten) {
    Checkpoint c = stopped_checkpoint();
    // The byte 0xFF occurs in no valid UTF-8 text.
    c.objectif = "55\xff";
    EXPECT_FALSE(encode_checkpoint(c).has_value());
    c.objectif = std::string(kMaxCheckpointText + 1, '5');
    EXPECT_FALSE(encode_checkpoint(c).has_value());
    // The longest text allowed is still written and read back; one character more was refused just
    // above.
    c.objectif = std::string(kMaxCheckpointText, '5');
    const auto bytes = encode_checkpoint(c);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_TRUE(decode_checkpoint(*bytes).ok());
}
