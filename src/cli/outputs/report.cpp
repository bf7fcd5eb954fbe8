// SPDX-License-Identifier: MIT
#include "cli/outputs/report.h"

#include <signal.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "board/squares.h"
#include "cli/messages/messages.h"
#include "cli/options/cli_options.h"
#include "cli/options/option_table.h"
#include "cli/version.h"
#include "form/convert.h"
#include "tourfile/utf8.h"

namespace pdc::cli {

// Prints a run or a stored tour as text or as one line of JSON. The two kinds share their helpers,
// so both lay out the board and the counters alike. Counters and seconds reach those helpers as
// finished digits, which keeps large values from being rounded on the way. For JSON, the path is
// worked out from the step numbers by keeping those from 1 to 64 and sorting on them, and whether
// the tour is closed follows from that path.
std::vector<int> path_of(const std::array<int, 64>& board) {
    std::vector<std::pair<int, int>> steps;
    for (int n = 0; n < 64; ++n) {
        const int step = board[static_cast<std::size_t>(n)];
        if (step >= 1 && step <= 64) steps.emplace_back(step, n);
    }
    // Equal step numbers keep the order of their squares: step 5 on both 20 and 3 gives 3, then
    // 20.
    std::stable_sort(steps.begin(), steps.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<int> path;
    path.reserve(steps.size());
    for (const auto& s : steps) path.push_back(s.second);
    return path;
}

bool is_closed(const std::vector<int>& path) {
    // The size test also keeps front() and back() off an empty path.
    if (path.size() != 64) return false;
    return knight_move(path.front(), path.back());
}

void write_board_text(std::ostream& out, const std::array<std::string, 64>& captions) {
    out << "     A   B   C   D   E   F   G   H\n";
    for (int row = 7; row >= 0; --row) {
        out << ' ' << row + 1 << ' ';
        for (int col = 0; col < 8; ++col) {
            const std::string& c = captions[static_cast<std::size_t>(square_at(col, row))];
            // Captions are set to the right in four columns. The size is tested first because 4 -
            // c.size() is unsigned and would wrap for a longer caption, which is printed whole.
            out << std::string(c.size() < 4 ? 4 - c.size() : 0, ' ') << c;
        }
        out << '\n';
    }
}

namespace {
void write_counters_text(std::ostream& out, const std::string& temps, const std::string& avance,
                         const std::string& recule) {
    out << '\n';
    out << "temps       " << temps << '\n';
    out << "avance      " << avance << '\n';
    out << "recule      " << recule << '\n';
}
}  // namespace

void write_run_text(std::ostream& out, const Report& r) {
    write_board_text(out, r.captions);
    write_counters_text(out, r.seconds >= kSecondsPerDay ? days_text(r.seconds) : r.temps,
                        to_text(r.avance), to_text(r.recule));
    out << "indice max  " << r.indice_max << '\n';
    if (r.stopped) out << "stopped     " << stop_cause(r) << '\n';
}

std::string stop_cause(const Report& r) {
    // Signal 0 is read as the attempt limit, so the answer has a meaning only when r.stopped is
    // set.
    if (r.signal == 0) return std::string(option_name(OptionId::MaxAttempts));
    return r.signal == SIGINT ? "Ctrl-C" : signal_name(r.signal);
}

void write_tour_text(std::ostream& out, const TourReport& r) {
    write_board_text(out, r.captions);
    write_counters_text(out, r.temps, to_text_double(r.avance), to_text_double(r.recule));
    out << "objectif    " << escaped_text(r.objectif) << '\n';
}

std::string json_string(std::string_view s) {
    std::string o = "\"";
    o.reserve(s.size() + 2);
    for (std::size_t i = 0; i < s.size();) {
        const Utf8Step step = utf8_step(s, i);
        const char32_t c = step.code;
        if (c == '"') {
            o += "\\\"";
        } else if (c == '\\') {
            o += "\\\\";
        } else if (c == '\n') {
            o += "\\n";
        } else if (c == '\r') {
            o += "\\r";
        } else if (c == '\t') {
            o += "\\t";
        } else if (is_hidden_control(c)) {
            // Backslash, u, four hex digits and the final zero take 7 of the 8 bytes, as the
            // hidden controls lie below U+10000.
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
            o += buf;
        } else if (!step.valid) {
            o += "\xEF\xBF\xBD";  // U+FFFD
        } else {
            o.append(s.substr(i, step.length));
        }
        i += step.length;
    }
    return o + "\"";
}

namespace {
// The product of a decimal number's digits and a small factor, worked on the
// digits so that nothing is rounded.
std::string times(const std::string& digits, unsigned factor) {
    std::string out;
    unsigned long carry = 0;
    // Long multiplication from the last digit, building the result backwards: for "25" by 86400, 5
    // gives 432000 (write 0, carry 43200), 2 gives 172800 + 43200 = 216000 (write 0, carry 21600),
    // and the carry's digits complete 2160000.
    for (std::size_t k = digits.size(); k-- > 0;) {
        carry += static_cast<unsigned long>(digits[k] - '0') * factor;
        out += static_cast<char>('0' + carry % 10);
        carry /= 10;
    }
    for (; carry; carry /= 10) out += static_cast<char>('0' + carry % 10);
    return std::string(out.rbegin(), out.rend());
}
}  // namespace

std::string seconds_number_json(double seconds) {
    char buf[64];
    const bool huge = std::fabs(seconds) >= 1e15;
    // Fixed notation is kept for values below 1e15, about twenty characters; a large double could
    // need over 300 digits, more than buf holds. to_chars adds no final zero, so r.ptr marks the
    // end.
    const auto r =
        huge ? std::to_chars(buf, buf + sizeof buf, seconds, std::chars_format::scientific)
             : std::to_chars(buf, buf + sizeof buf, seconds, std::chars_format::fixed, 3);
    return std::string(buf, r.ptr);
}

std::string seconds_json(double days) {
    const double seconds = days * kSecondsPerDay;
    if (std::isfinite(seconds)) return seconds_number_json(seconds);
    char buf[64];
    // Past the range of a double: the shortest decimal of the days, "d.ddde+X",
    // times 86400 on its digits.
    const auto r =
        std::to_chars(buf, buf + sizeof buf, std::fabs(days), std::chars_format::scientific);
    const std::string text(buf, r.ptr);
    const std::size_t e = text.find('e');
    std::string digits;
    for (std::size_t k = 0; k < e; ++k)
        if (text[k] != '.') digits += text[k];
    // The value is digits × 10^(exponent - digits + 1).
    const long exponent = std::strtol(text.c_str() + e + 1, nullptr, 10);
    std::string product = times(digits, kSecondsPerDay);
    // Taken before the trailing zeros go, as it counts the product's digits: 1e305 days has digits
    // "1" and product "86400", so 305 - 1 + 1 + 5 - 1 = 309, and the result is 8.64e+309.
    const long power =
        exponent - static_cast<long>(digits.size()) + 1 + static_cast<long>(product.size()) - 1;
    while (product.size() > 1 && product.back() == '0') product.pop_back();
    std::string out = days < 0 ? "-" : "";
    out += product[0];
    if (product.size() > 1) {
        out += '.';
        out.append(product, 1, std::string::npos);
    }
    return out + "e+" + std::to_string(power);
}

namespace {

// Writes the members of one JSON object in the order they are given.
class JsonObject {
public:
    explicit JsonObject(std::ostream& out) : out_(out) { out_ << '{'; }
    // A copy would write a second closing brace.
    JsonObject(const JsonObject&) = delete;
    JsonObject& operator=(const JsonObject&) = delete;
    // The JSON is complete only once this object goes out of scope, so nothing else may be written
    // to the stream while it lives.
    ~JsonObject() { out_ << "}\n"; }

    // A value already in JSON form.
    void raw(const char* key, const std::string& json) {
        // The key is written as it is, so it must need no escaping.
        out_ << (first_ ? "" : ",") << '"' << key << "\":" << json;
        first_ = false;
    }
    void text(const char* key, const std::string& s) { raw(key, json_string(s)); }
    void boolean(const char* key, bool b) { raw(key, b ? "true" : "false"); }
    // The unsigned 64-bit counters go through raw() instead, as they can exceed a long long.
    void integer(const char* key, long long v) { raw(key, std::to_string(v)); }

private:
    std::ostream& out_;
    bool first_ = true;
};

std::string ints_json(const std::array<int, 64>& values) {
    std::string s = "[";
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i) s += ',';
        s += std::to_string(values[i]);
    }
    return s + ']';
}

std::string path_json(const std::vector<int>& path) {
    std::string s = "[";
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (i) s += ',';
        s += json_string(square_name(path[i]));
    }
    return s + ']';
}

// The members both objects end with: the figures, the time, the board.
// The counters and the seconds already as JSON numbers: a run's exact whole
// numbers, or the integral digits of a stored 64-bit float.
void write_figures(JsonObject& o, const std::string& avance, const std::string& recule,
                   const std::string& temps, const std::string& seconds) {
    o.raw("avance", avance);
    o.raw("recule", recule);
    o.text("temps", temps);
    o.raw("seconds", seconds);
}

void write_board(JsonObject& o, const std::array<int, 64>& board) {
    const std::vector<int> path = path_of(board);
    // The board keeps its numbers as given, even those the path leaves out, so the path can be
    // shorter than 64 squares.
    o.raw("board", ints_json(board));
    o.raw("path", path_json(path));
    o.boolean("closed", is_closed(path));
}

}  // namespace

void write_run_json(std::ostream& out, const Report& r, std::optional<std::int64_t> max_attempts) {
    JsonObject o(out);
    o.text("version", kVersion);
    o.text("start", square_name(r.start));
    o.integer("target", r.target);
    o.text("objectif", r.objectif);
    o.boolean("detection", r.detection);
    o.boolean("ordering", r.ordering);
    if (max_attempts) o.integer("max_attempts", *max_attempts);
    write_figures(o, to_text(r.avance), to_text(r.recule), r.temps, seconds_number_json(r.seconds));
    o.integer("indice_max", r.indice_max);
    o.boolean("stopped", r.stopped);
    write_board(o, r.board);
}

void write_tour_json(std::ostream& out, const TourReport& r) {
    JsonObject o(out);
    o.text("version", kVersion);
    o.integer("target", r.target);
    o.text("objectif", r.objectif);
    // A tour holds its time in days, so unlike a run it needs seconds_json(), which copes with a
    // product past the range of a double.
    write_figures(o, to_text_double(r.avance), to_text_double(r.recule), r.temps,
                  seconds_json(r.days));
    write_board(o, r.board);
}

}  // namespace pdc::cli
