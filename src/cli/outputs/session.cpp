// SPDX-License-Identifier: MIT
#include "cli/outputs/session.h"

#include <cstdint>

#include "cli/messages/messages.h"
#include "cli/options/option_table.h"
#include "cli/outputs/output.h"
#include "cli/outputs/svg.h"
#include "cli/process/console.h"

namespace pdc::cli {

// Collects whether the command's outputs went out and turns that into the exit status. Each write
// passes its result to check(), which reports a failure and remembers it without stopping the
// command, so status() belongs after the last output. The report moves to standard error when a
// file takes standard output.
std::ostream& Session::report_stream() const {
    return output_on_stdout(o_) ? said_.err : out_;
}

void Session::check(const Result<void, FileError>& r) {
    if (r) return;
    said_.say(file_error_message(r.error()));
    failed_ = true;
}

void Session::write(const std::optional<std::string>& name, const std::string& text) {
    if (!name) return;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto written = write_output(*name, {bytes, text.size()}, out_);
    if (!written && *name == kStdStream) stdout_told_ = true;
    check(written);
}

void Session::write_picture(const HeadlessForm& form, const std::vector<int>& path) {
    if (!o_.svg) return;
    Picture p;
    for (int n = 0; n < kSquares; ++n) {
        const HeadlessForm::Square& sq = form.square(n);
        p.squares[static_cast<std::size_t>(n)] = {sq.caption, sq.fore, sq.back};
    }
    p.path = path;
    write(o_.svg, svg_of(p));
}

int Session::status(int when_done) {
    // A failed write to standard output leaves the stream failed, so checking it again would
    // report the same failure twice.
    if (!stdout_told_) check(check_stream(out_));
    if (&report_stream() == &said_.err && !said_.err.flush()) failed_ = true;
    return failed_ ? kExitFile : when_done;
}

}  // namespace pdc::cli
