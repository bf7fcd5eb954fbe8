/*
 * Writes a board and its counters to the caller's stream, as aligned text or as one line of JSON,
 * for a single run (Report) or a tour (TourReport). The text writers print the captions as they
 * are given, while the JSON writers work from the numeric board and derive the path from it with
 * path_of. A square is an index from 0 to 63, row * 8 + column, throughout. No state is kept
 * between calls, and the pieces of a JSON object are streamed in order, so the order of the
 * statements is the order of its keys.
 */
#include "cli/report.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "cli/cli_options.h"
#include "form/convert.h"

namespace pdc::cli {

// Turns step numbers by square into squares by step. Squares holding 0 or less are left out, and
// the stable sort keeps squares with equal numbers in index order. With board[20] = 1, board[5] =
// 2 and the rest 0, the path is {20, 5}.
std::vector<int> path_of(const std::array<int, 64>& board) {
    std::vector<std::pair<int, int>> steps;
    for (int n = 0; n < 64; ++n)
        if (board[static_cast<std::size_t>(n)] > 0)
            steps.emplace_back(board[static_cast<std::size_t>(n)], n);
    std::stable_sort(steps.begin(), steps.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<int> path;
    path.reserve(steps.size());
    for (const auto& s : steps) path.push_back(s.second);
    return path;
}

// Looks only at the length and the two ends: the last square must be a knight's move from the
// first. Ends 0 and 17 differ by 2 rows and 1 column, so they close; the moves between are not
// checked.
bool is_closed(const std::vector<int>& path) {
    if (path.size() != 64) return false;
    const int a = path.front();
    const int b = path.back();
    const int dr = std::abs(a / 8 - b / 8);
    const int dc = std::abs(a % 8 - b % 8);
    return (dr == 1 && dc == 2) || (dr == 2 && dc == 1);
}

void write_board_text(std::ostream& out, const std::array<std::string, 64>& captions) {
    out << "     A   B   C   D   E   F   G   H\n";
    // Row 8 is printed first, so the output begins with captions[56] (A8) and ends with
    // captions[7] (H1).
    for (int row = 7; row >= 0; --row) {
        out << ' ' << row + 1 << ' ';
        for (int col = 0; col < 8; ++col) {
            const std::string& c =
                captions[static_cast<std::size_t>(row) * 8 + static_cast<std::size_t>(col)];
            // Right-aligned to four bytes: "12" gets two spaces. The test keeps the unsigned 4 -
            // size from wrapping round on a longer caption, which is written whole.
            out << std::string(c.size() < 4 ? 4 - c.size() : 0, ' ') << c;
        }
        out << '\n';
    }
}

void write_run_text(std::ostream& out, const Report& r) {
    write_board_text(out, r.captions);
    out << '\n';
    out << "temps       " << r.temps << '\n';
    out << "avance      " << to_text_double(r.avance) << '\n';
    out << "recule      " << to_text_double(r.recule) << '\n';
    out << "indice max  " << r.indice_max << '\n';
}

std::string json_string(const std::string& s) {
    std::string o = "\"";
    // Taken as unsigned so that the bytes of a UTF-8 character, 0x80 and above, pass through
    // unchanged; as negative values they would fall under the 0x20 test below.
    for (unsigned char c : s) {
        switch (c) {
            case '"':
                o += "\\\"";
                break;
            case '\\':
                o += "\\\\";
                break;
            case '\n':
                o += "\\n";
                break;
            case '\r':
                o += "\\r";
                break;
            case '\t':
                o += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    o += buf;
                } else {
                    o += static_cast<char>(c);
                }
        }
    }
    return o + "\"";
}

void write_json_ints(std::ostream& out, const std::array<int, 64>& values) {
    out << '[';
    for (std::size_t i = 0; i < values.size(); ++i) out << (i ? "," : "") << values[i];
    out << ']';
}

void write_json_path(std::ostream& out, const std::vector<int>& path) {
    out << '[';
    for (std::size_t i = 0; i < path.size(); ++i)
        out << (i ? "," : "") << '"' << square_name(path[i]) << '"';
    out << ']';
}

void write_run_json(std::ostream& out, const Report& r) {
    const std::vector<int> path = path_of(r.board);
    // The report holds indice_max as text; atoi makes it a bare JSON number, 0 when the text does
    // not begin with one.
    out << "{\"start\":\"" << square_name(r.start) << "\",\"target\":" << r.target
        << ",\"detection\":" << (r.detection ? "true" : "false")
        << ",\"ordering\":" << (r.ordering ? "true" : "false")
        << ",\"avance\":" << to_text_double(r.avance) << ",\"recule\":" << to_text_double(r.recule)
        << ",\"indice_max\":" << std::atoi(r.indice_max.c_str())
        << ",\"temps\":" << json_string(r.temps) << ",\"board\":";
    write_json_ints(out, r.board);
    out << ",\"path\":";
    write_json_path(out, path);
    out << ",\"closed\":" << (is_closed(path) ? "true" : "false") << "}\n";
}

void write_tour_text(std::ostream& out, const TourReport& r) {
    write_board_text(out, r.captions);
    out << '\n';
    out << "temps       " << r.temps << '\n';
    out << "avance      " << to_text_double(r.avance) << '\n';
    out << "recule      " << to_text_double(r.recule) << '\n';
    out << "objectif    " << r.objectif << '\n';
}

void write_tour_json(std::ostream& out, const TourReport& r) {
    // The path is built from a copy limited to steps 1 to 64, while "board" shows the values
    // untouched: a square holding 70 appears there as 70 but is absent from "path".
    std::array<int, 64> drawn = r.board;
    for (int& v : drawn)
        if (v < 1 || v > 64) v = 0;
    out << "{\"board\":";
    write_json_ints(out, r.board);
    out << ",\"path\":";
    write_json_path(out, path_of(drawn));
    out << ",\"temps\":" << json_string(r.temps) << ",\"avance\":" << to_text_double(r.avance)
        << ",\"recule\":" << to_text_double(r.recule) << ",\"objectif\":" << json_string(r.objectif)
        << "}\n";
}

}  // namespace pdc::cli
