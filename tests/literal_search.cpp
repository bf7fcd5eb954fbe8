// SPDX-License-Identifier: MIT
#include "literal_search.h"

#include <cmath>
#include <cstdlib>
#include <list>

namespace literal {

namespace {

// The board and counters of one run. init_board must come first; CanIStep and blocage then work as
// a pair, the second undoing the neighbour counts the first lowered.
struct Run {
    Result r;
    short detect_flag = 0;

    void init_board(bool ordering) {
        static const short moves[8][2] = {{-2, -1}, {-2, 1}, {-1, -2}, {-1, 2},
                                          {1, -2},  {1, 2},  {2, -1},  {2, 1}};
        r.max_index = 1;
        r.avance = 0;
        r.recule = 0;
        // Square 64 is an extra entry beyond the board, used below as an end mark. In free, -1
        // means free and 0 taken.
        for (short s = 0; s <= 64; s++) {
            Square& q = r.cases[s];
            q.colonne = s % 8;
            q.ligne = (s - q.colonne) / 8;
            q.current = s;
            q.free = -1;
            q.index = -77;
            q.contrainte = 0;
            q.nborigine = 0;
            short k = 0;
            for (int m = 0; m < 8; m++) {
                short rr = q.ligne + moves[m][0];
                short cc = q.colonne + moves[m][1];
                if (rr >= 0 && rr <= 7 && cc >= 0 && cc <= 7) {
                    r.nb[s][k] = rr * 8 + cc;
                    k = k + 1;
                }
            }
            r.nb[s][k] = -1;
        }
        // Higher than any real count, at most 8, so in the sorting every neighbour finds its place
        // before 64.
        r.cases[64].nborigine = 9;
        for (int s = 0; s <= 63; s++)
            for (int k = 0; r.nb[s][k] != -1; k++) r.cases[r.nb[s][k]].nborigine++;
        if (ordering) {
            for (int j = 0; j <= 63; j++) {
                std::list<short> work;
                work.push_back(64);
                for (int k = 0; r.nb[j][k] != -1; k++) {
                    short n = r.nb[j][k];
                    short a = r.cases[n].nborigine;
                    for (auto e = work.begin(); e != work.end(); ++e) {
                        // Strictly greater, so equal counts keep the order of moves. Square 1 has
                        // neighbours 11, 16, 18 with counts 6, 4, 8 and ends up with 16, 11, 18.
                        if (r.cases[*e].nborigine > a) {
                            work.insert(e, n);
                            break;
                        }
                    }
                }
                int k = 0;
                for (short e : work) r.nb[j][k++] = (e == 64) ? -1 : e;
                work.clear();
            }
        }
    }

    // Lowers the counts around s as the path leaves it and looks for a free square nobody can
    // reach any more. Returns 0 with the counts left lowered, or -1 with them restored.
    short check_isolation(short s) {
        for (int k = 0; r.nb[s][k] != -1; k++) r.cases[r.nb[s][k]].nborigine--;
        bool cut = false;
        for (int j = 0; j <= 63; j++) {
            if (r.cases[j].nborigine == 0 && r.cases[j].free == -1) {
                cut = true;
                break;
            }
        }
        if (!cut) return 0;
        for (int k = 0; r.nb[s][k] != -1; k++) r.cases[r.nb[s][k]].nborigine++;
        return -1;
    }

    // Tries the neighbours of a from position tent on. Returns -1 after a step, with the position
    // kept in contrainte, or 0 when none is left. One call is one attempt, even if several
    // neighbours are refused.
    short CanIStep(Square& a, short tent) {
        r.avance = r.avance + 1;
        for (short i = tent;; i++) {
            short n = r.nb[a.current][i];
            if (n == -1) return 0;
            if (r.cases[n].free != -1) continue;
            a.destination = n;
            if (detect_flag != 1) {
                a.contrainte = i;
                r.cases[n].free = 0;
                return -1;
            }
            // Taken before the test, since the destination's own count may drop to 0 without being
            // a dead end.
            r.cases[n].free = 0;
            if (check_isolation(a.current) == 0) {
                a.contrainte = i;
                return -1;
            }
            r.cases[a.destination].free = -1;
        }
    }

    // Called on a square the search comes back to: gives back the counts its step lowered. Returns
    // -1, with the square freed, if its list has no further neighbour.
    short blocage(Square& a) {
        r.recule = r.recule + 1;
        if (detect_flag == 1)
            for (int k = 0; r.nb[a.current][k] != -1; k++) r.cases[r.nb[a.current][k]].nborigine++;
        if (r.nb[a.current][a.contrainte + 1] == -1) {
            a.free = -1;
            return -1;
        }
        return 0;
    }
};

// The leading number of a text, written independently of the engine's parser.
double leading_number(const std::string& t) {
    std::size_t i = 0;
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) i++;
    std::size_t begin = i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) i++;
    bool digits = false;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) i++, digits = true;
    if (i < t.size() && t[i] == '.') {
        i++;
        while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) i++, digits = true;
    }
    if (!digits) return 0;
    std::size_t end = i;
    // An exponent counts only with digits behind it: "12e" gives 12, "1e2x" gives 100.
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < t.size() && (t[j] == '+' || t[j] == '-')) j++;
        if (j < t.size() && std::isdigit(static_cast<unsigned char>(t[j]))) {
            while (j < t.size() && std::isdigit(static_cast<unsigned char>(t[j]))) j++;
            end = j;
        }
    }
    return std::strtod(t.substr(begin, end - begin).c_str(), nullptr);
}

}  // namespace

Result build(bool ordering) {
    Run run;
    run.init_board(ordering);
    return run.r;
}

Result run(int start, const std::string& target_text, bool detection, bool ordering,
           double attempt_limit) {
    Run run;
    Result& r = run.r;
    run.init_board(ordering);
    r.cases[start].origine = -1;
    r.cases[start].contrainte = 0;
    r.cases[start].free = 0;
    r.cases[start].index = 1;
    run.detect_flag = detection ? 1 : 0;
    short tent = 0;
    double v = std::nearbyint(leading_number(target_text));  // ties to even
    // "2.5" becomes 2 and "3.5" becomes 4. A value outside the range of short becomes -1, and so
    // 32 on the next line; 0 is kept.
    short target = (v >= -32768 && v <= 32767) ? static_cast<short>(v) : -1;
    if (target > 64 || target < 0) target = 32;
    r.target = target;
    short head = start;
    while (true) {
        if (r.cases[head].index >= target) break;
        // Tested after the target, so a run that arrives on its last allowed attempt has not given
        // up.
        if (attempt_limit >= 0 && r.avance >= attempt_limit) {
            r.gave_up = true;
            break;
        }
        if (run.CanIStep(r.cases[head], tent) == -1) {
            short old = head;
            head = r.cases[old].destination;
            r.cases[head].origine = old;
            r.cases[head].index = r.cases[old].index + 1;
            tent = 0;
        } else {
            r.cases[head].free = -1;
            head = r.cases[head].origine;
            while (run.blocage(r.cases[head]) == -1) head = r.cases[head].origine;
            // The search resumes just after the neighbour that failed.
            tent = r.cases[head].contrainte + 1;
        }
        if (r.cases[head].index > r.max_index) r.max_index = r.cases[head].index;
        // Each pass makes exactly one attempt, so every multiple of 8000 is met once.
        if (static_cast<std::int32_t>(r.avance) % 8000 == 0) r.time_refreshes++;
    }
    return r;
}

}  // namespace literal
