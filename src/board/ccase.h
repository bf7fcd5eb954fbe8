#pragma once
// CcaseNB: one square of the board, as the search sees it.
//
// Nine plain 16-bit fields, read and written directly by the board set-up, the
// search, the replay and the tour-file reader. The methods act on one square
// during a run; they need the run (board, tables, counters) they belong to, so
// each takes the Module1 that owns the square.

#include <cstdint>

namespace pdc {

class Module1;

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

    // Looks for the next move from this square, from slot tent on; -1 when one
    // was made ready (destination, contrainte, the neighbour made busy), else 0.
    std::int16_t CanIStep(Module1& m, const std::int16_t& tent);
    // Steps back onto this square; -1 when it has no slot left and is given up.
    std::int16_t blocage(Module1& m);
    // Makes this square the new head, entered from square from.
    void Step(Module1& m, const std::int16_t& from);
    void setbusy() { free = 0; }
    void setfree() { free = -1; }
    // Live display of the step number, only while the real-time display is on.
    void affiche(Module1& m) const;
    void clear_affiche(Module1& m) const;
};

// Truth values as the board stores them.
inline constexpr std::int16_t kTrue = -1;
inline constexpr std::int16_t kFalse = 0;

}  // namespace pdc
