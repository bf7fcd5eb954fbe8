// SPDX-License-Identifier: MIT
// Fuzz target: arbitrary bytes as a checkpoint.
//
// Besides what the sanitizers catch, it checks that the reader either gives a
// checkpoint or a cause, that every checkpoint it accepts writes back to the
// same bytes, and that the search goes on from it without refusing its state.
// Each input is tried as it is and with its checksum put right.
//
// Its mutator changes the fields of a checkpoint as a hostile writer would
// (one field at a time or a few together, to the edges of their ranges, a
// square's record copied over another's, the text and the target changed
// together), then puts the lengths and the checksum right, so that the reader
// has to judge the state itself; libFuzzer's own byte mutations take a turn
// too.

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "checkpoint/checkpoint.h"
#include "search/search_tour.h"

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t max_size);

namespace {

// The layout of docs/checkpoint.md: the header, the fixed part of the body
// and where its fields are.
constexpr std::size_t kHeader = 10;
constexpr std::size_t kFixedBody = 746;
constexpr std::size_t kCounters = 6;  // avance, recule, then the limit: 8 bytes each
constexpr std::size_t kSeconds = 30;
constexpr std::size_t kSquares = 38;  // 64 records of 11 bytes
constexpr std::size_t kTextLength = 742;

void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "checkpoint_fuzz: %s\n", what);
    std::abort();
}

void one(std::span<const std::uint8_t> bytes) {
    const auto read = pdc::decode_checkpoint(bytes);
    if (!read) return;
    const pdc::Checkpoint& c = *read;
    const auto again = pdc::encode_checkpoint(c);
    check(again.has_value(), "an accepted checkpoint does not write");
    check(std::equal(again->begin(), again->end(), bytes.begin(), bytes.end()),
          "an accepted checkpoint writes other bytes");
    check(!c.start_exhausted, "an accepted checkpoint has its start out of moves");
    check(c.avance <= pdc::kMaxCheckpointCount && c.recule <= pdc::kMaxCheckpointCount,
          "an accepted checkpoint counts past the ceiling");
    if (c.ended) return;
    const pdc::Module1 m = pdc::board_of(c);
    pdc::SearchInput in = pdc::input_of(c);
    in.max_attempts = in.avance + 5000;  // a few thousand attempts on from there
    check(pdc::state_fault(m.cases, m.nb, in) == pdc::StateFault::None,
          "an accepted checkpoint holds a state the search refuses");
    pdc::QuietSink sink;
    (void)pdc::run_search(m.cases, m.nb, in, sink);
}

void seal(std::vector<std::uint8_t>& b) {
    if (b.size() < 4) return;
    const std::size_t end = b.size() - 4;
    const auto crc =
        static_cast<std::uint32_t>(crc32(crc32(0L, Z_NULL, 0), b.data(), static_cast<uInt>(end)));
    for (std::size_t k = 0; k < 4; ++k) b[end + k] = static_cast<std::uint8_t>(crc >> (8 * k));
}

void put_le(std::vector<std::uint8_t>& b, std::size_t at, std::uint64_t v, std::size_t bytes) {
    for (std::size_t k = 0; k < bytes; ++k) b[at + k] = static_cast<std::uint8_t>(v >> (8 * k));
}

std::uint64_t get_le(const std::vector<std::uint8_t>& b, std::size_t at, std::size_t bytes) {
    std::uint64_t v = 0;
    for (std::size_t k = 0; k < bytes; ++k) v |= std::uint64_t{b[at + k]} << (8 * k);
    return v;
}

// Whether b is framed as a checkpoint whose body the mutator can change.
bool framed(const std::vector<std::uint8_t>& b) {
    if (b.size() < kHeader + kFixedBody + 4 || std::memcmp(b.data(), "PCVS", 4) != 0) return false;
    const std::uint64_t length = get_le(b, 6, 4);
    return length >= kFixedBody && kHeader + length + 4 == b.size() &&
           get_le(b, kHeader + kTextLength, 4) == length - kFixedBody;
}

// Replaces the text, the lengths made to agree.
void set_text(std::vector<std::uint8_t>& b, const std::string& text) {
    const std::size_t at = kHeader + kFixedBody;
    b.erase(b.begin() + static_cast<std::ptrdiff_t>(at), b.end() - 4);
    b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), text.begin(), text.end());
    put_le(b, 6, kFixedBody + text.size(), 4);
    put_le(b, kHeader + kTextLength, text.size(), 4);
}

// One structured change of a framed checkpoint.
void change_field(std::vector<std::uint8_t>& b, std::minstd_rand& rng) {
    const auto pick = [&rng](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    const std::size_t body = kHeader;
    switch (pick(7)) {
        case 0:  // a flag set or cleared
            b[body] ^= static_cast<std::uint8_t>(1u << pick(8));
            break;
        case 1: {  // start, target, head, first slot or highest step
            static const int edges[] = {0, 1, 2, 7, 8, 9, 62, 63, 64, 65, 255};
            const std::size_t at = body + 1 + pick(5);
            const int now = b[at];
            const int v = pick(2) == 0 ? edges[pick(std::size(edges))] : now + int(pick(3)) - 1;
            b[at] = static_cast<std::uint8_t>(v);
            break;
        }
        case 2: {  // a counter or the limit
            const std::size_t at = body + kCounters + 8 * pick(3);
            const std::uint64_t now = get_le(b, at, 8);
            const std::uint64_t ceiling = pdc::kMaxCheckpointCount;
            const std::uint64_t edges[] = {0,
                                           1,
                                           now + 1,
                                           now - 1,
                                           now * 2,
                                           now / 2,
                                           ceiling - 1,
                                           ceiling,
                                           ceiling + 1,
                                           ~std::uint64_t{0},
                                           ~std::uint64_t{0} - 10};
            put_le(b, at, edges[pick(std::size(edges))], 8);
            break;
        }
        case 3: {  // the seconds
            const double edges[] = {0.0,
                                    -0.0,
                                    -5.0,
                                    1e300,
                                    std::numeric_limits<double>::quiet_NaN(),
                                    std::numeric_limits<double>::infinity()};
            std::uint64_t bits = 0;
            std::memcpy(&bits, &edges[pick(std::size(edges))], sizeof bits);
            put_le(b, body + kSeconds, bits, 8);
            break;
        }
        case 4: {  // one field of a square
            static const int edges[] = {-32768, -77, -2, -1, 0, 1, 2, 7, 8, 9, 63, 64, 65, 32767};
            const std::size_t square = body + kSquares + 11 * pick(64);
            const std::size_t field = pick(6);
            if (field == 0) {
                b[square] = static_cast<std::uint8_t>(pick(3));
            } else {
                const std::size_t at = square + 1 + 2 * (field - 1);
                const auto now = static_cast<std::int16_t>(get_le(b, at, 2));
                const int v = pick(2) == 0 ? edges[pick(std::size(edges))] : now + int(pick(3)) - 1;
                put_le(b, at, static_cast<std::uint16_t>(v), 2);
            }
            break;
        }
        case 5: {  // a square's record copied over another's, or two swapped
            const std::size_t from = body + kSquares + 11 * pick(64);
            const std::size_t to = body + kSquares + 11 * pick(64);
            if (pick(2) == 0)
                std::copy_n(b.begin() + static_cast<std::ptrdiff_t>(from), 11,
                            b.begin() + static_cast<std::ptrdiff_t>(to));
            else
                std::swap_ranges(b.begin() + static_cast<std::ptrdiff_t>(from),
                                 b.begin() + static_cast<std::ptrdiff_t>(from + 11),
                                 b.begin() + static_cast<std::ptrdiff_t>(to));
            break;
        }
        default: {  // the text, alone or with the target byte that it reads as
            static const char* const texts[] = {"",    "0",   "1",    "10",   "55",  "60",
                                                "64",  "65",  "-1",   "1e9",  "abc", "64.5",
                                                " 63", "2.5", "\xff", "6\xc3"};
            const std::string text = texts[pick(std::size(texts))];
            set_text(b, text);
            if (pick(2) == 0) b[body + 2] = static_cast<std::uint8_t>(std::atoi(text.c_str()));
            break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    one({data, size});
    // The same bytes with their checksum put right, so that the fuzzer gets
    // past it to the fields.
    if (size < 4) return 0;
    std::vector<std::uint8_t> sealed(data, data + size);
    seal(sealed);
    one(sealed);
    return 0;
}

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,
                                               std::size_t max_size, unsigned int seed) {
    std::minstd_rand rng(seed);
    std::vector<std::uint8_t> b(data, data + size);
    if (!framed(b) || rng() % 5 == 0) {
        // libFuzzer's own changes, the checksum put right after them.
        b.resize(std::max(size, max_size));
        b.resize(LLVMFuzzerMutate(b.data(), size, max_size));
        seal(b);
    } else {
        for (std::size_t n = 1 + rng() % 3; n > 0; --n) change_field(b, rng);
        seal(b);
    }
    if (b.size() > max_size) return size;
    std::copy(b.begin(), b.end(), data);
    return b.size();
}
