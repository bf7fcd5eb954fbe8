// SPDX-License-Identifier: MIT
#pragma once
// A run's checkpoint as a file: read with the care of a tour file (a
// regular file, at most what a checkpoint can hold, every field checked),
// and written atomically, as saves are, every period of a run.

#include <optional>
#include <string>

#include "checkpoint/checkpoint.h"
#include "form/result.h"
#include "tourfile/tour_error.h"

namespace pdc::cli {

// Why a checkpoint could not be gone on with: the file could not be read
// (file), or its bytes are not a checkpoint a run can go on from (content).
struct CheckpointReadError {
    FileError file;
    std::optional<CheckpointError> content;
};

Result<Checkpoint, CheckpointReadError> read_checkpoint(const std::string& name);

// The message for it: "cannot read the file '…': <what is wrong>".
std::string checkpoint_read_message(const CheckpointReadError& e);

// Writes a run's checkpoint to its file, once a period, the first at once
// (so that a file that cannot be written is known before the run has gone
// far), on a clock in seconds.
class CheckpointKeeper {
public:
    CheckpointKeeper(std::string name, double period, double start)
        : name_(std::move(name)), period_(period), next_(start) {}

    const std::string& name() const { return name_; }
    // Whether a checkpoint is due at clock time now.
    bool due(double now) const { return now >= next_; }
    // Writes c in place of the file's content; the next one is due a period
    // after now.
    Result<void, FileError> write(const Checkpoint& c, double now);
    // How many writes were tried; whether the last one failed, and whether
    // its failure is new (not the very one the write before had), to be
    // told once for as long as it lasts.
    int tries() const { return tries_; }
    bool failing() const { return failing_.has_value(); }
    bool new_failure() const { return new_failure_; }

private:
    std::string name_;
    double period_;
    double next_;
    int tries_ = 0;
    std::optional<FileError> failing_;
    bool new_failure_ = false;
};

}  // namespace pdc::cli
