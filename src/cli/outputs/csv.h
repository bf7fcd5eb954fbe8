// SPDX-License-Identifier: MIT
#pragma once
// The runs of a call as CSV, for spreadsheets and data tools: one header and
// one row per run, fields quoted as RFC 4180 quotes them, lines ended by LF.
// Booleans are true and false, numbers as in the JSON.

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "cli/outputs/report.h"

namespace pdc::cli {

// The field as it stands, or in double quotes with each quote doubled when it
// holds a comma, a quote, a carriage return or a line feed.
std::string csv_field(std::string_view text);

// start,target,objectif,detection,ordering,max_attempts,avance,recule,
// indice_max,stopped,seconds,closed
void write_csv_header(std::ostream& out);
// max_attempts is empty when no limit was set.
void write_csv_row(std::ostream& out, const Report& r, std::optional<std::int64_t> max_attempts);

}  // namespace pdc::cli
