// SPDX-License-Identifier: MIT
#pragma once
// What the companion command prints about a board: as text, the board as the
// window shows it and the counters with the window's words; or as JSON, whose
// keys and values never depend on the locale.

#include <array>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace pdc::cli {

struct Report {
    int start = 0;
    int target = 0;
    bool detection = true;
    bool ordering = true;
    std::uint64_t avance = 0;
    std::uint64_t recule = 0;
    int indice_max = 0;
    std::string temps;
    // Step number of each square on the path, else 0 (square 0 = A1).
    std::array<int, 64> board{};
    // The square labels as the window shows them at the end.
    std::array<std::string, 64> captions{};
    std::string objectif;  // the "Objectif" text the run saves
    double days = 0;       // the elapsed time, in days as the run keeps it
    double seconds = 0;    // the same on a steady clock, over every piece of the run
    bool stopped = false;  // a limit or a signal, not the target, ended the run
    int signal = 0;        // the signal that ended it (SIGINT: a Ctrl-C); 0: none
};

// What the command prints about a tour file.
struct TourReport {
    // Step numbers as stored, square 0 = A1.
    std::array<int, 64> board{};
    // The square labels as the window shows them after replaying the file.
    std::array<std::string, 64> captions{};
    std::string temps;  // "hh:mm:ss"
    double days = 0;    // the elapsed time as stored
    double avance = 0;
    double recule = 0;
    std::string objectif;  // the text as stored
    int target = 0;        // the objective as the replay shows it
};

// Squares of the path in step order, from a board of step numbers; numbers
// outside 1 to 64, which the replay never draws, are left out.
std::vector<int> path_of(const std::array<int, 64>& board);
// True when the path holds all 64 squares and its ends are a knight move apart.
bool is_closed(const std::vector<int>& path);

// The text reports show the objective with its control characters escaped
// (escaped_text), so that a file cannot drive the terminal. A run's time
// shows its days when it has any ("2 days 03:04:05", from its seconds).
void write_board_text(std::ostream& out, const std::array<std::string, 64>& captions);
void write_run_text(std::ostream& out, const Report& r);
// What stopped a run, as the text reports name it: "--max-attempts",
// "Ctrl-C", "SIGTERM" or "SIGHUP".
std::string stop_cause(const Report& r);
void write_tour_text(std::ostream& out, const TourReport& r);
// One JSON object on one line. The keys that mean the same in both are
// spelled the same: version, target, objectif, avance, recule, temps,
// seconds, board, path, closed; a run adds start, detection, ordering,
// indice_max and stopped. A line of a survey adds max_attempts, after
// ordering, when a limit was set.
void write_run_json(std::ostream& out, const Report& r,
                    std::optional<std::int64_t> max_attempts = std::nullopt);
void write_tour_json(std::ostream& out, const TourReport& r);

// A JSON string literal for any bytes, always valid JSON and always UTF-8:
// each ill-formed part of the bytes becomes U+FFFD; '"' and '\\' are escaped,
// and so are the C0 controls, DEL, the C1 controls and the bidirectional
// embeddings, overrides and isolates, as \uXXXX (\n, \r, \t for those three);
// every other character passes as it is.
std::string json_string(std::string_view s);

// The elapsed time of a number of days as the JSON member "seconds": three
// decimals up to 10^15 seconds; past that the shortest number that reads back,
// in exponent form; when days × 86400 passes the range of a double, the exact
// product of 86400 and the shortest form of the days, in exponent form.
std::string seconds_json(double days);
// A finite number of seconds as the member "seconds": three decimals up to
// 10^15, past that the shortest number that reads back, in exponent form.
std::string seconds_number_json(double seconds);

}  // namespace pdc::cli
