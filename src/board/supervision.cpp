// SPDX-License-Identifier: MIT
#include "board/supervision.h"

#include "board/module1.h"

namespace pdc {

// Copies the run's figures as they stand; both counters become doubles, exact only up to 2^53.
void supervision::set_param(const Module1& m, std::string_view target_text) {
    temps = m.t_elapsed;
    av = static_cast<double>(m.avance);
    rec = static_cast<double>(m.recule);
    objectif = target_text;
}

}  // namespace pdc
