// SPDX-License-Identifier: MIT
#pragma once
// CcaseNB: one square of the board, as the search sees it.
//
// Nine plain 16-bit fields, read and written directly by the board set-up, the
// search, the replay and the tour-file reader. It is plain state: what moves
// the knight lives in the search.

#include <cstdint>

namespace pdc {

class CcaseNB {
public:
    std::int16_t ligne = 0;
    std::int16_t colonne = 0;
    std::int16_t current = 0;
    std::int16_t origine = 0;
    std::int16_t destination = 0;
    std::int16_t contrainte = 0;
    std::int16_t index = 0;
    std::int16_t free = 0;
    std::int16_t nborigine = 0;
};

// Truth values as the board stores them.
inline constexpr std::int16_t kTrue = -1;
inline constexpr std::int16_t kFalse = 0;

}  // namespace pdc
