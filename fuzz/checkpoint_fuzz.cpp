// SPDX-License-Identifier: MIT
// Fuzz target: arbitrary bytes as a checkpoint.
//
// Besides what the sanitizers catch, it checks that the reader either gives a
// checkpoint or a cause, that every checkpoint it accepts writes back to the
// same bytes, and that the search goes on from it without refusing its state.
// Each input is tried as it is and with its checksum put right.

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

#include "checkpoint/checkpoint.h"
#include "search/search_tour.h"

namespace {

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
    if (c.ended) return;
    const pdc::Module1 m = pdc::board_of(c);
    pdc::SearchInput in = pdc::input_of(c);
    in.max_attempts = in.avance + 5000;  // a few thousand attempts on from there
    if (in.max_attempts < in.avance) in.max_attempts = pdc::kNoAttemptLimit;
    check(pdc::state_fault(m.cases, m.nb, in) == pdc::StateFault::None,
          "an accepted checkpoint holds a state the search refuses");
    pdc::QuietSink sink;
    (void)pdc::run_search(m.cases, m.nb, in, sink);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    one({data, size});
    // The same bytes with their checksum put right, so that the fuzzer gets
    // past it to the fields.
    if (size < 4) return 0;
    std::vector<std::uint8_t> sealed(data, data + size);
    const std::size_t end = size - 4;
    const auto crc = static_cast<std::uint32_t>(
        crc32(crc32(0L, Z_NULL, 0), sealed.data(), static_cast<uInt>(end)));
    for (std::size_t k = 0; k < 4; ++k) sealed[end + k] = static_cast<std::uint8_t>(crc >> (8 * k));
    one(sealed);
    return 0;
}
