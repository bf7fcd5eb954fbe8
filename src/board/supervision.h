#pragma once
// supervision: the statistics of one run (elapsed time, forward attempts,
// steps back and the target text), as kept after a run and stored in tour files.

#include <string>

namespace pdc {

class Module1;

class supervision {
public:
    double temps = 0.0;
    double av = 0.0;
    double rec = 0.0;
    std::string objectif;

    // Copies the elapsed time, the two counters and the current text of the
    // target box of the run m.
    void set_param(const Module1& m);
};

}  // namespace pdc
