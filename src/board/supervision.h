// SPDX-License-Identifier: MIT
#pragma once
// supervision: the statistics of one run (elapsed time, forward attempts,
// steps back and the target text), as kept after a run and stored in tour files.

#include <string>
#include <string_view>

namespace pdc {

class Module1;

class supervision {
public:
    double temps = 0.0;
    double av = 0.0;
    double rec = 0.0;
    std::string objectif;

    // Copies the elapsed time and the two counters of the run m, and the text
    // of its target box.
    void set_param(const Module1& m, std::string_view target_text);
};

}  // namespace pdc
