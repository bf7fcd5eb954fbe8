// SPDX-License-Identifier: MIT
#include "checkpoint/checkpoint.h"

#include <zlib.h>

#include <cmath>

#include "tourfile/le_bytes.h"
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
    using Kind = CheckpointError::Kind;
    if (bytes.empty()) return refused(error(Kind::Empty));
    le::Reader in(bytes);
    // Compares only the bytes there are, so a file holding just "PC" is reported as truncated, not
    // as something else.
    const std::size_t magic_bytes = std::min(bytes.size(), kCheckpointMagic.size());
    if (*in.bytes(magic_bytes) != kCheckpointMagic.substr(0, magic_bytes))
        return refused(error(Kind::NotCheckpoint));
    if (bytes.size() < kHeaderBytes) return refused(error(Kind::Truncated, bytes.size()));
    const std::uint16_t version = *in.u16();
    const std::uint32_t length = *in.u32();
    // Checked before the length, whose bounds hold for this version's layout only.
    if (version != kCheckpointVersion) return refused(error(Kind::Version, version));
    if (length < kFixedBody || length > kFixedBody + kMaxCheckpointText)
        return refused(error(Kind::BadValue, length, "length"));
    // From here the whole body is known to be present, which is why the reads below dereference
    // their results unchecked.
    if (in.left() < std::size_t{length} + 4) return refused(error(Kind::Truncated, bytes.size()));
    const std::size_t end = kHeaderBytes + length;
    le::Reader tail(bytes.subspan(end));
    if (*tail.u32() != checksum(bytes.first(end))) return refused(error(Kind::Damaged));
    if (tail.left() != 0) return refused(error(Kind::TrailingBytes, tail.left()));

    Checkpoint c;
    const std::uint8_t flags = *in.u8();
    if ((flags & ~kAllFlags) != 0) return refused(error(Kind::BadValue, flags, "flags"));
    c.detection = (flags & kDetection) != 0;
    c.ordering = (flags & kOrdering) != 0;
    c.ended = (flags & kEnded) != 0;
    c.start_exhausted = (flags & kStartExhausted) != 0;
    c.start = *in.u8();
    c.target = *in.u8();
    c.head = *in.u8();
    c.first_slot = *in.u8();
    c.max_index = *in.u8();
    c.avance = *u64(in);
    c.recule = *u64(in);
    const std::uint64_t limit = *u64(in);
    if ((flags & kLimited) != 0) c.max_attempts = limit;
    c.seconds = *in.f64();
    for (SquareState& s : c.squares) {
        const std::uint8_t is_free = *in.u8();
        if (is_free > 1) return refused(error(Kind::BadValue, is_free, "free"));
        s.free = is_free == 1;
        for (std::int16_t* v : {&s.index, &s.origine, &s.destination, &s.contrainte, &s.nborigine})
            *v = static_cast<std::int16_t>(*in.u16());
    }
    const std::uint32_t text_length = *in.u32();
    // The text length is stored twice and both must agree, or the text could run on into the
    // checksum.
    if (text_length != length - kFixedBody)
        return refused(error(Kind::BadValue, text_length, "text length"));
    c.objectif = std::string(*in.bytes(text_length));

    if (c.start >= kSquares) return refused(error(Kind::BadValue, c.start, "start"));
    // The target is a number of steps, so 64 is allowed; start and head are square numbers and end
    // at 63.
    if (c.target > kSquares) return refused(error(Kind::BadValue, c.target, "target"));
    if (c.head >= kSquares) return refused(error(Kind::BadValue, c.head, "head"));
    // Slots 0 to 7 can hold moves; slot 8 can only be the end mark of a full row.
    if (c.first_slot > 8) return refused(error(Kind::BadValue, c.first_slot, "first slot"));
    if (c.max_index > kSquares) return refused(error(Kind::BadValue, c.max_index, "highest step"));
    if (c.start_exhausted && !c.ended) return refused(error(Kind::BadValue, flags, "flags"));
    if ((flags & kLimited) == 0 && limit != 0)
        return refused(error(Kind::BadValue, limit, "limit"));
    if (!std::isfinite(c.seconds) || c.seconds < 0)
        return refused(error(Kind::BadValue, 0, "seconds"));
    if (!is_valid_utf8(c.objectif)) return refused(error(Kind::TextNotUtf8));

    // The state must be one a run leaves: the start is step 1 at the root of
    // the path, the highest step is at least the head's, and the search
    // itself can go on from it.
    const SquareState& start = c.squares[static_cast<std::size_t>(c.start)];
    const SquareState& head = c.squares[static_cast<std::size_t>(c.head)];
    CheckpointError inconsistent = error(Kind::InconsistentState);
    if (start.free || start.index != 1 || (!c.start_exhausted && c.max_index < head.index)) {
        inconsistent.state = StateFault::PathStep;
        return refused(inconsistent);
    }
    // The busy squares are the path and nothing else.
    int busy = 0;
    for (const SquareState& sq : c.squares) busy += sq.free ? 0 : 1;
    // A head at step 5 means five busy squares; an exhausted run has only its start left.
    if (busy != (c.start_exhausted ? 1 : head.index)) {
        inconsistent.state = StateFault::PathFree;
        return refused(inconsistent);
    }
    // Nothing is left to search, so the checks for going on do not apply.
    if (c.start_exhausted) return c;
    const Module1 m = board_of(c);
    const StateFault fault = state_fault(m.cases, m.nb, input_of(c));
    if (fault != StateFault::None) {
        inconsistent.state = fault;
        return refused(inconsistent);
    }
    // The path from the head back to the start, each square busy and one
    // step before the next (at most 64 of them, so that no loop of origine
    // can hold the reader).
    int root = c.head;
    // For a head at step 3 this visits steps 2 and 1; a broken link stops it early, leaving root
    // short of the start.
    for (int steps = 0; steps < kSquares; ++steps) {
        const CcaseNB& sq = m.cases[static_cast<std::size_t>(root)];
        if (!on_board(sq.origine)) break;
        const CcaseNB& before = m.cases[static_cast<std::size_t>(sq.origine)];
        if (before.free != kFalse || before.index != sq.index - 1) break;
        root = sq.origine;
    }
    // Reaching the start takes exactly head.index squares, so with the busy count above no busy
    // square lies off the path. The ended flag must also agree with the target: for a target of
    // 64, a head at step 63 is unfinished and one at 64 has ended.
    if (root != c.start || (c.ended && head.index < c.target) ||
        (!c.ended && head.index >= c.target)) {
        inconsistent.state = StateFault::PathStep;
        return refused(inconsistent);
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
