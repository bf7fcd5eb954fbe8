// SPDX-License-Identifier: MIT
#pragma once
// Session: what one invocation of the command writes besides its report
// (the files of --save, --svg and --heatmap, on disk or on standard output),
// where the report goes, and whether everything written went out; it gives
// the exit status.

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/messages/messages.h"
#include "cli/options/cli_options.h"
#include "form/result.h"
#include "tourfile/tour_error.h"
#include "ui/headless_form.h"

namespace pdc::cli {

class Session {
public:
    Session(const Options& o, std::ostream& out, const Diagnostics& said)
        : o_(o), out_(out), said_(said) {}

    // Where the report goes: standard output, unless a file goes there.
    std::ostream& report_stream() const;
    // Tells a failure on stderr; the command goes on with what it can do.
    void check(const Result<void, FileError>& r);
    // Writes text as the whole file of the given name, if one is given.
    void write(const std::optional<std::string>& name, const std::string& text);
    // The picture of --svg: the board as the form shows it now.
    void write_picture(const HeadlessForm& form, const std::vector<int>& path);
    // Something failed and was told already.
    void failed() { failed_ = true; }
    // The exit status: when_done, unless something could not be written.
    // A report that went to standard error counts as much as one on
    // standard output; its failure cannot be told there, but the status says it.
    int status(int when_done);

private:
    const Options& o_;
    std::ostream& out_;
    const Diagnostics& said_;
    bool failed_ = false;
    bool stdout_told_ = false;  // a failure on standard output was reported
};

}  // namespace pdc::cli
