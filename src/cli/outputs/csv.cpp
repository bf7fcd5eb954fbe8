// SPDX-License-Identifier: MIT
#include "cli/outputs/csv.h"

#include "cli/options/cli_options.h"
#include "form/convert.h"

namespace pdc::cli {

// Prints runs as comma-separated lines, a fixed header and then one line per report. The row
// writer must keep its values in the order of the header's names, as nothing else ties the two
// together. Of the columns, objectif is the one passed through csv_field for quoting.
std::string csv_field(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    std::string quoted = "\"";
    for (char c : text) {
        // The extra quote goes in before the character itself: a"b comes out as "a""b".
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

void write_csv_header(std::ostream& out) {
    out << "start,target,objectif,detection,ordering,max_attempts,avance,recule,indice_max,"
           "stopped,seconds,closed\n";
}

// An absent limit leaves an empty field between two commas, so the columns after it keep their
// places.
void write_csv_row(std::ostream& out, const Report& r, std::optional<std::int64_t> max_attempts) {
    auto boolean = [](bool b) { return b ? "true" : "false"; };
    out << square_name(r.start) << ',' << r.target << ',' << csv_field(r.objectif) << ','
        << boolean(r.detection) << ',' << boolean(r.ordering) << ','
        << (max_attempts ? std::to_string(*max_attempts) : std::string()) << ','
        << to_text(r.avance) << ',' << to_text(r.recule) << ',' << r.indice_max << ','
        << boolean(r.stopped) << ',' << seconds_number_json(r.seconds) << ','
        << boolean(is_closed(path_of(r.board))) << '\n';
}

}  // namespace pdc::cli
