// SPDX-License-Identifier: MIT
// Writes the seed corpus of the checkpoint fuzz target into a folder: the
// checkpoints of runs of every option set, stopped after a few attempts or
// many, and ended at their target (0, 1, 60, and a tour), as the command
// writes them.

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "checkpoint/checkpoint.h"
#include "search/search_tour.h"

namespace {

// The checkpoint of the run from start to target with these options.
std::optional<std::vector<std::uint8_t>> checkpoint(int options, int start, int target,
                                                    std::uint64_t limit) {
    const bool detection = (options & 1) != 0;
    const bool ordering = (options & 2) != 0;
    pdc::Module1 m;
    pdc::init_board(m, pdc::BoardSetup{.ordering = ordering});
    pdc::CcaseNB& sq = m.cases[static_cast<std::size_t>(start)];
    sq.origine = -1;
    sq.contrainte = 0;
    sq.free = pdc::kFalse;
    sq.index = 1;
    pdc::SearchInput in;
    in.start = start;
    in.target = target;
    in.detect = detection;
    in.max_index = 1;
    in.max_attempts = limit;
    pdc::QuietSink sink;
    const pdc::RunResult r = pdc::run_search(m.cases, m.nb, in, sink);
    const std::optional<std::uint64_t> kept =
        limit == pdc::kNoAttemptLimit ? std::nullopt : std::optional(limit);
    return pdc::encode_checkpoint(
        pdc::checkpoint_of(r, detection, ordering, start, std::to_string(target), kept, 1.5));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    struct Seed {
        int options;
        int start;
        int target;
        std::uint64_t limit;
    };
    std::vector<Seed> seeds;
    for (int options = 0; options < 4; ++options) {
        for (const std::uint64_t limit :
             {std::uint64_t{0}, std::uint64_t{100}, std::uint64_t{50000}, pdc::kNoAttemptLimit})
            seeds.push_back({options, 9 + options, 60, limit});
        seeds.push_back({options, 20 + options, options % 2, pdc::kNoAttemptLimit});
    }
    seeds.push_back({3, 50, 64, pdc::kNoAttemptLimit});  // a tour, 221 859 attempts
    int written = 0;
    for (const Seed& s : seeds) {
        const auto bytes = checkpoint(s.options, s.start, s.target, s.limit);
        if (!bytes) return 1;
        const std::string name =
            std::string(argv[1]) + "/checkpoint-" + std::to_string(written++) + ".pcvs";
        std::ofstream out(name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes->data()),
                  static_cast<std::streamsize>(bytes->size()));
        if (!out) return 1;
    }
    return 0;
}
