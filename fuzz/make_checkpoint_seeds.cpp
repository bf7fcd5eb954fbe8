// SPDX-License-Identifier: MIT
// Writes the seed corpus of the checkpoint fuzz target into a folder: the
// checkpoints of runs of every option set, stopped after a few attempts, at
// their target, and with their start out of moves... as the command writes them.

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "checkpoint/checkpoint.h"
#include "search/search_tour.h"

namespace {}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    int written = 0;
    for (int options = 0; options < 4; ++options) {
        for (const std::uint64_t limit :
             {std::uint64_t{0}, std::uint64_t{100}, std::uint64_t{50000}, pdc::kNoAttemptLimit}) {
            const bool detection = (options & 1) != 0;
            const bool ordering = (options & 2) != 0;
            pdc::Module1 m;
            pdc::init_board(m, pdc::BoardSetup{.ordering = ordering});
            const int start = 9 + options;
            pdc::CcaseNB& sq = m.cases[static_cast<std::size_t>(start)];
            sq.origine = -1;
            sq.contrainte = 0;
            sq.free = pdc::kFalse;
            sq.index = 1;
            pdc::SearchInput in;
            in.start = start;
            in.target = 60;
            in.detect = detection;
            in.max_index = 1;
            in.max_attempts = limit;
            pdc::QuietSink sink;
            const pdc::RunResult r = pdc::run_search(m.cases, m.nb, in, sink);
            const std::optional<std::uint64_t> kept =
                limit == pdc::kNoAttemptLimit ? std::nullopt : std::optional(limit);
            const auto bytes = pdc::encode_checkpoint(
                pdc::checkpoint_of(r, detection, ordering, start, "60", kept, 1.5));
            if (!bytes) return 1;
            const std::string name =
                std::string(argv[1]) + "/checkpoint-" + std::to_string(written++) + ".pcvs";
            std::ofstream out(name, std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes->data()),
                      static_cast<std::streamsize>(bytes->size()));
            if (!out) return 1;
        }
    }
    return 0;
}
