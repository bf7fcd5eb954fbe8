/*
 * Moves a knight's walk one square at a time: CanIStep picks and takes the next square, Step
 * records how that square was reached, and blocage decides whether a square is given up.
 * contrainte ties them together: CanIStep stores the accepted slot there and blocage looks just
 * past it.
 */
#pragma once
// Inline definitions of the CcaseNB methods; included by board/module1.h.

#include "board/module1.h"
#include "ui/convert.h"

namespace pdc {

inline std::int16_t CcaseNB::CanIStep(Module1& m, const std::int16_t& tent) {
    m.avance += 1;
    const NeighbourRow& row = m.nb[static_cast<std::size_t>(current)];
    for (std::int16_t i = tent; i < 9; ++i) {
        const std::int16_t n = row[static_cast<std::size_t>(i)];
        if (n == kEndOfRow) return kFalse;
        CcaseNB& next = m.cases[static_cast<std::size_t>(n)];
        if (next.free != kTrue) continue;
        destination = n;
        if (m.detect_flag != 1) {
            contrainte = i;
            next.setbusy();
            return kTrue;
        }
        // Taken before the test; a refusal frees it again but leaves destination on it, while
        // contrainte changes only on acceptance.
        next.setbusy();
        if (m.check_isolation(current) == kFalse) {
            contrainte = i;
            return kTrue;
        }
        m.cases[static_cast<std::size_t>(destination)].setfree();
    }
    return kFalse;
}

inline std::int16_t CcaseNB::blocage(Module1& m) {
    m.recule += 1;
    const NeighbourRow& row = m.nb[static_cast<std::size_t>(current)];
    if (m.detect_flag == 1) {
        for (std::size_t k = 0; row[k] != kEndOfRow; ++k)
            ++m.cases[static_cast<std::size_t>(row[k])].nborigine;
    }
    // A slot past the end of the row cannot hold a move: treat it as the end.
    const int next = contrainte + 1;
    // With contrainte 7, slot 8 is still read; with 8, next is 9 and the square is freed without
    // reading the row.
    if (next < 0 || next > 8 || row[static_cast<std::size_t>(next)] == kEndOfRow) {
        clear_affiche(m);
        free = kTrue;
        return kTrue;
    }
    return kFalse;
}

inline void CcaseNB::Step(Module1& m, const std::int16_t& from) {
    origine = from;
    index = static_cast<std::int16_t>(m.cases[static_cast<std::size_t>(from)].index + 1);
    affiche(m);
}

inline void CcaseNB::affiche(Module1& m) const {
    if (m.realtime_flag == 0) return;
    // Squares count row by row: ligne 2, colonne 3 gives 19.
    const int n = ligne * 8 + colonne;
    m.ui().setCaption(n, to_text(index));
    m.ui().refreshSquare(n);
}

inline void CcaseNB::clear_affiche(Module1& m) const {
    if (m.realtime_flag == 0) return;
    const int n = ligne * 8 + colonne;
    m.ui().setCaption(n, "");
    m.ui().refreshSquare(n);
}

}  // namespace pdc
