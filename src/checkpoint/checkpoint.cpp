// SPDX-License-Identifier: MIT
#include "checkpoint/checkpoint.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "board/squares.h"
#include "tourfile/le_bytes.h"
#include "tourfile/tour_file.h"
#include "tourfile/utf8.h"

namespace pdc {

namespace {

// Turns a search result into a checkpoint, a checkpoint into bytes and back, and a checkpoint into
// the board and input from which a search goes on. Writer and reader walk the fields in the same
// fixed order, low byte first, so a change to one needs the same change in the other and in the
// sizes below. Reading goes from the frame and checksum to the field ranges, and only then asks
// whether the squares form a path. That last stage needs the earlier ones, because it uses the
// fields as array indexes.
constexpr std::size_t kHeaderBytes = 4 + 2 + 4;
constexpr std::size_t kSquareBytes = 1 + 5 * 2;
// Flags, start, target, head, first slot, highest step, the two counters,
// the limit, the seconds, the squares and the text's length.
constexpr std::size_t kFixedBody = 6 + 8 + 8 + 8 + 8 + 64 * kSquareBytes + 4;

// These bits are stored in the file, so their values are part of the format.
enum Flag : std::uint8_t {
    kDetection = 1,
    kOrdering = 2,
    kLimited = 4,
    kEnded = 8,
    kStartExhausted = 16,
};
// The sum of the flags above; a new flag must be added here too, or the reader refuses it.
constexpr std::uint8_t kAllFlags = 31;

std::uint32_t checksum(std::span<const std::uint8_t> bytes) {
    // With a null buffer, crc32 returns the starting value for a new checksum.
    uLong crc = crc32(0L, Z_NULL, 0);
    // zlib takes at most 4 GiB at a time; a checkpoint is far smaller.
    crc = crc32(crc, bytes.data(), static_cast<uInt>(bytes.size()));
    return static_cast<std::uint32_t>(crc);
}

void put_u64(std::vector<std::uint8_t>& out, std::uint64_t v) {
    for (int shift = 0; shift < 64; shift += 8)
        out.push_back(static_cast<std::uint8_t>((v >> shift) & 0xFFu));
}

// Reads what put_u64 wrote as two 32-bit halves, the low one first.
std::optional<std::uint64_t> u64(le::Reader& in) {
    const auto low = in.u32();
    const auto high = in.u32();
    if (!low || !high) return std::nullopt;
    return std::uint64_t{*low} | (std::uint64_t{*high} << 32);
}

// Only the pointer to field is kept, so pass a string literal or other text that outlives the
// error.
CheckpointError error(CheckpointError::Kind kind, std::uint64_t number = 0,
                      const char* field = "") {
    CheckpointError e;
    e.kind = kind;
    e.number = number;
    e.field = field;
    return e;
}

Failure<CheckpointError> refused(CheckpointError e) {
    return fail(e);
}

using Check = std::optional<CheckpointError>;

CheckpointError inconsistent(StateFault fault) {
    CheckpointError e = error(CheckpointError::Kind::InconsistentState);
    e.state = fault;
    return e;
}

CheckpointError inconsistent(RunFault fault, int square = -1) {
    CheckpointError e = error(CheckpointError::Kind::InconsistentState);
    e.run = fault;
    e.square = square;
    return e;
}

CheckpointError square_error(std::size_t square, const char* field, std::int64_t value) {
    CheckpointError e = error(CheckpointError::Kind::BadSquareField, 0, field);
    e.square = static_cast<int>(square);
    e.value = value;
    return e;
}

// The moves of a square in its row of the table, up to its end.
int row_length(const NeighbourRow& row) {
    int k = 0;
    while (k < 8 && row[static_cast<std::size_t>(k)] != kEndOfRow) ++k;
    return k;
}

// Every field of every square within what a run writes into it, the path's
// and the others' alike: a step, or the mark of a square never entered; a
// square or none; a slot of the square's own row.
Check check_squares(const Checkpoint& c, const Module1& m) {
    for (std::size_t n = 0; n < c.squares.size(); ++n) {
        const SquareState& s = c.squares[n];
        // A free square was never entered, or left at a step past the start.
        const bool step_ok = s.free ? s.index == kNotEntered || (s.index >= 2 && s.index < kSquares)
                                    : s.index >= 1 && s.index <= kSquares;
        if (!step_ok) return square_error(n, "index", s.index);
        for (const auto& [v, field] :
             {std::pair{s.origine, "origine"}, {s.destination, "destination"}})
            if (v < -1 || v >= kSquares) return square_error(n, field, v);
        if (s.contrainte < 0 || s.contrainte >= row_length(m.nb[n]))
            return square_error(n, "contrainte", s.contrainte);
    }
    return std::nullopt;
}

// The path, from the head back to the start: busy squares whose steps go
// down by one to the start's 1, each a knight's move from the one before,
// which leaves by the slot of it and names it as its destination; and no busy
// square off it. The steps going down bound the walk and keep a square from
// coming twice.
Check check_path(const Checkpoint& c, const Module1& m) {
    const CcaseNB& start = m.cases[static_cast<std::size_t>(c.start)];
    if (start.free != kFalse || start.index != 1 || start.origine != -1)
        return inconsistent(StateFault::PathStep);
    int n = c.head;
    if (m.cases[static_cast<std::size_t>(n)].free != kFalse)
        return inconsistent(StateFault::PathFree);
    while (n != c.start) {
        const CcaseNB& sq = m.cases[static_cast<std::size_t>(n)];
        if (sq.index <= 1 || !on_board(sq.origine)) return inconsistent(StateFault::PathStep);
        const auto before_at = static_cast<std::size_t>(sq.origine);
        const CcaseNB& before = m.cases[before_at];
        if (before.free != kFalse) return inconsistent(StateFault::PathFree);
        if (before.index != sq.index - 1) return inconsistent(StateFault::PathStep);
        if (!knight_move(sq.origine, n)) return inconsistent(RunFault::NotKnightMove, n);
        if (before.contrainte < 0 || before.contrainte >= row_length(m.nb[before_at]) ||
            m.nb[before_at][static_cast<std::size_t>(before.contrainte)] != n)
            return inconsistent(StateFault::PathSlot);
        if (before.destination != n) return inconsistent(RunFault::Destination, n);
        n = sq.origine;
    }
    int busy = 0;
    for (const SquareState& sq : c.squares) busy += sq.free ? 0 : 1;
    if (busy != m.cases[static_cast<std::size_t>(c.head)].index)
        return inconsistent(StateFault::PathFree);
    return std::nullopt;
}

// Where the run stands against its target and its counters: an ended run has
// its head at the target (step 1 for targets 0 and 1), just entered; a run
// that goes on has it below. The highest step lies between the head's and
// the last step the target lets the run reach. Every forward attempt that
// failed was followed by at least one step back, and every step on the path
// past the start, or taken back, by one that succeeded.
Check check_progress(const Checkpoint& c, const Module1& m) {
    const int step = m.cases[static_cast<std::size_t>(c.head)].index;
    const int last = c.ended ? std::max(c.target, 1) : c.target - 1;
    if (c.ended && step != last) return inconsistent(RunFault::EndedOffTarget);
    if (c.ended && c.first_slot != 0) return inconsistent(RunFault::EndedFirstSlot);
    if (!c.ended && step > last) return inconsistent(RunFault::RunningAtTarget);
    if (c.max_index < step || c.max_index > last) return inconsistent(RunFault::HighestStep);
    const std::uint64_t taken = c.recule + static_cast<std::uint64_t>(step - 1);
    if (c.avance < taken || c.avance > taken + c.recule) return inconsistent(RunFault::Counters);
    return std::nullopt;
}

// The counts: with the dead-end test, each square's neighbours that are free
// or the head, and no free square left with none; without it, the counts of
// the board set-up, which only the test changes.
Check check_counts(const Checkpoint& c, const Module1& m) {
    for (std::size_t n = 0; n < c.squares.size(); ++n) {
        const NeighbourRow& row = m.nb[n];
        int count = 0;
        for (int k = 0; k < row_length(row); ++k) {
            const int x = row[static_cast<std::size_t>(k)];
            count += !c.detection || c.squares[static_cast<std::size_t>(x)].free || x == c.head;
        }
        if (c.squares[n].nborigine != count) return inconsistent(StateFault::Counts);
        if (c.detection && c.squares[n].free && count == 0) return inconsistent(StateFault::CutOff);
    }
    return std::nullopt;
}

// The magic, the version, the lengths and the checksum: where the body ends.
Result<std::size_t, CheckpointError> body_end(std::span<const std::uint8_t> bytes) {
    using Kind = CheckpointError::Kind;
    if (bytes.empty()) return refused(error(Kind::Empty));
    le::Reader in(bytes);
    const std::size_t magic_bytes = std::min(bytes.size(), kCheckpointMagic.size());
    if (*in.bytes(magic_bytes) != kCheckpointMagic.substr(0, magic_bytes))
        return refused(error(Kind::NotCheckpoint));
    if (bytes.size() < kHeaderBytes) return refused(error(Kind::Truncated, bytes.size()));
    const std::uint16_t version = *in.u16();
    const std::uint32_t length = *in.u32();
    if (version != kCheckpointVersion) return refused(error(Kind::Version, version));
    if (length < kFixedBody || length > kFixedBody + kMaxCheckpointText)
        return refused(error(Kind::BadValue, length, "length"));
    if (in.left() < std::size_t{length} + 4) return refused(error(Kind::Truncated, bytes.size()));
    const std::size_t end = kHeaderBytes + length;
    le::Reader tail(bytes.subspan(end));
    if (*tail.u32() != checksum(bytes.first(end))) return refused(error(Kind::Damaged));
    if (tail.left() != 0) return refused(error(Kind::TrailingBytes, tail.left()));
    return end;
}

// What the body holds besides the checkpoint's own fields.
struct Stored {
    std::uint8_t flags = 0;
    std::uint64_t limit = 0;
};

// The fields of a body whose length is known to be right; only what does not
// fit the checkpoint's types is refused here.
Check read_body(le::Reader& in, std::size_t length, Checkpoint& c, Stored& stored) {
    using Kind = CheckpointError::Kind;
    stored.flags = *in.u8();
    c.detection = (stored.flags & kDetection) != 0;
    c.ordering = (stored.flags & kOrdering) != 0;
    c.ended = (stored.flags & kEnded) != 0;
    c.start_exhausted = (stored.flags & kStartExhausted) != 0;
    for (int* v : {&c.start, &c.target, &c.head, &c.first_slot, &c.max_index}) *v = *in.u8();
    c.avance = *u64(in);
    c.recule = *u64(in);
    stored.limit = *u64(in);
    if ((stored.flags & kLimited) != 0) c.max_attempts = stored.limit;
    c.seconds = *in.f64();
    for (std::size_t n = 0; n < c.squares.size(); ++n) {
        SquareState& s = c.squares[n];
        const std::uint8_t is_free = *in.u8();
        if (is_free > 1) return square_error(n, "free", is_free);
        s.free = is_free == 1;
        for (std::int16_t* v : {&s.index, &s.origine, &s.destination, &s.contrainte, &s.nborigine})
            *v = static_cast<std::int16_t>(*in.u16());
    }
    const std::uint32_t text_length = *in.u32();
    if (text_length != length - kFixedBody)
        return error(Kind::BadValue, text_length, "text length");
    c.objectif = std::string(*in.bytes(text_length));
    return std::nullopt;
}

// The fields of the run itself, each in its range; the limit as its flag
// says; the target as the run read it from its text.
Check check_fields(const Checkpoint& c, const Stored& stored) {
    using Kind = CheckpointError::Kind;
    if ((stored.flags & ~kAllFlags) != 0) return error(Kind::BadValue, stored.flags, "flags");
    const struct {
        int value;
        int most;
        const char* field;
    } small[] = {{c.start, kSquares - 1, "start"},
                 {c.target, kSquares, "target"},
                 {c.head, kSquares - 1, "head"},
                 {c.first_slot, 8, "first slot"},
                 {c.max_index, kSquares, "highest step"}};
    for (const auto& f : small)
        if (f.value > f.most)
            return error(Kind::BadValue, static_cast<std::uint64_t>(f.value), f.field);
    if ((stored.flags & kLimited) == 0 && stored.limit != 0)
        return error(Kind::LimitWithoutFlag, stored.limit);
    for (const auto& [count, field] :
         {std::pair{c.avance, "avance"}, {c.recule, "recule"}, {stored.limit, "limit"}})
        if (count > kMaxCheckpointCount) return error(Kind::BadValue, count, field);
    if (!std::isfinite(c.seconds) || c.seconds < 0) {
        CheckpointError e = error(Kind::BadValue, 0, "seconds");
        e.seconds = c.seconds;
        return e;
    }
    if (!is_valid_utf8(c.objectif)) return error(Kind::TextNotUtf8);
    if (const int read = objective_number(c.objectif); read != c.target) {
        CheckpointError e = error(Kind::TargetNotObjective, static_cast<std::uint64_t>(c.target));
        e.value = read;
        return e;
    }
    // No run to a target the window takes (0 to 64) runs out of moves: a
    // tour passes every step from every start.
    if (c.start_exhausted) return inconsistent(RunFault::StartOutOfMoves);
    return std::nullopt;
}

}  // namespace

Checkpoint checkpoint_of(const RunResult& r, bool detection, bool ordering, int start,
                         std::string_view objectif, std::optional<std::uint64_t> max_attempts,
                         double seconds) {
    Checkpoint c;
    c.detection = detection;
    c.ordering = ordering;
    c.start = start;
    c.target = r.target;
    c.objectif = objectif;
    c.head = r.head;
    c.first_slot = r.first_slot;
    c.avance = r.avance;
    c.recule = r.recule;
    c.max_index = r.max_index;
    c.max_attempts = max_attempts;
    c.start_exhausted = r.start_exhausted;
    // An exhausted start ends the run whatever its length; otherwise it must have reached the
    // target without being stopped.
    c.ended = r.start_exhausted || (!r.stopped() && r.length >= r.target);
    c.seconds = seconds;
    // The sentinel and each square's ligne, colonne and current are not stored: board_of gets them
    // from init_board.
    for (std::size_t n = 0; n < c.squares.size(); ++n) {
        const CcaseNB& sq = r.cases[n];
        c.squares[n] = {sq.free == kTrue, sq.index,      sq.origine,
                        sq.destination,   sq.contrainte, sq.nborigine};
    }
    return c;
}

std::optional<std::vector<std::uint8_t>> encode_checkpoint(const Checkpoint& c) {
    if (c.objectif.size() > kMaxCheckpointText || !is_valid_utf8(c.objectif)) return std::nullopt;
    std::vector<std::uint8_t> out;
    out.reserve(kHeaderBytes + kFixedBody + c.objectif.size() + 4);
    le::put_bytes(out, kCheckpointMagic);
    le::put_u16(out, kCheckpointVersion);
    // Counts the body alone, without the 10 header bytes and the 4 of the checksum: an empty text
    // gives 746 in a file of 760 bytes.
    le::put_u32(out, static_cast<std::uint32_t>(kFixedBody + c.objectif.size()));
    const auto flags =
        static_cast<std::uint8_t>((c.detection ? kDetection : 0) | (c.ordering ? kOrdering : 0) |
                                  (c.max_attempts ? kLimited : 0) | (c.ended ? kEnded : 0) |
                                  (c.start_exhausted ? kStartExhausted : 0));
    le::put_u8(out, flags);
    // One byte each, with no check here: the values must already lie in 0 to 255.
    for (int v : {c.start, c.target, c.head, c.first_slot, c.max_index})
        le::put_u8(out, static_cast<std::uint8_t>(v));
    put_u64(out, c.avance);
    put_u64(out, c.recule);
    // A missing limit is written as 0; the kLimited flag tells it from a real limit of 0.
    put_u64(out, c.max_attempts.value_or(0));
    le::put_f64(out, c.seconds);
    for (const SquareState& s : c.squares) {
        le::put_u8(out, s.free ? 1 : 0);
        // Negative values go out in two's complement: kNotEntered, -77, is stored as 65459 and
        // cast back by the reader.
        for (std::int16_t v : {s.index, s.origine, s.destination, s.contrainte, s.nborigine})
            le::put_u16(out, static_cast<std::uint16_t>(v));
    }
    le::put_u32(out, static_cast<std::uint32_t>(c.objectif.size()));
    le::put_bytes(out, c.objectif);
    // The sum is taken before its own bytes are appended, so it covers the header, body and text.
    le::put_u32(out, checksum(out));
    return out;
}

Result<Checkpoint, CheckpointError> decode_checkpoint(std::span<const std::uint8_t> bytes) {
    const auto end = body_end(bytes);
    if (!end) return refused(end.error());
    le::Reader in(bytes.first(*end));
    (void)in.bytes(kHeaderBytes);
    Checkpoint c;
    Stored stored;
    if (Check e = read_body(in, *end - kHeaderBytes, c, stored)) return refused(*e);
    if (Check e = check_fields(c, stored)) return refused(*e);
    const Module1 m = board_of(c);
    for (const auto check : {check_path, check_squares, check_progress, check_counts})
        if (Check e = check(c, m)) return refused(*e);
    if (!c.ended) {
        // What the search itself asks of a state it goes on from.
        if (const StateFault fault = state_fault(m.cases, m.nb, input_of(c));
            fault != StateFault::None)
            return refused(inconsistent(fault));
    }
    return c;
}

Module1 board_of(const Checkpoint& c) {
    Module1 m;
    // Must come first: it resets the counters and squares filled in below. It also orders the rows
    // by its own fresh nborigine counts, not the saved ones, and first_slot is only meaningful in
    // a row ordered as during the run.
    init_board(m, BoardSetup{.ordering = c.ordering});
    for (std::size_t n = 0; n < c.squares.size(); ++n) {
        const SquareState& s = c.squares[n];
        CcaseNB& sq = m.cases[n];
        sq.free = s.free ? kTrue : kFalse;
        sq.index = s.index;
        sq.origine = s.origine;
        sq.destination = s.destination;
        sq.contrainte = s.contrainte;
        sq.nborigine = s.nborigine;
    }
    m.avance = c.avance;
    m.recule = c.recule;
    m.max_index = static_cast<std::int16_t>(c.max_index);
    m.detect_flag = c.detection ? 1 : 0;
    return m;
}

SearchInput input_of(const Checkpoint& c) {
    SearchInput in;
    // The search goes on from the head, not from the run's start square.
    in.start = c.head;
    in.first_slot = c.first_slot;
    in.target = c.target;
    in.detect = c.detection;
    // A missing limit becomes the search's own no-limit value, not the 0 written in the file.
    in.max_attempts = c.max_attempts.value_or(kNoAttemptLimit);
    in.avance = c.avance;
    in.recule = c.recule;
    in.max_index = c.max_index;
    return in;
}

}  // namespace pdc
