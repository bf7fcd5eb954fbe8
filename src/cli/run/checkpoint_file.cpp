// SPDX-License-Identifier: MIT
#include "cli/run/checkpoint_file.h"

#include <sys/stat.h>

#include <cstdint>
#include <utility>

#include "cli/messages/messages.h"
#include "cli/options/cli_options.h"
#include "tourfile/file_io.h"

namespace pdc::cli {

// A run resumed with the highest limit the command takes writes a
// checkpoint its reader takes back.
static_assert(kMaxCheckpointCount == static_cast<std::uint64_t>(kMaxAttemptLimit));

Result<Checkpoint, CheckpointReadError> read_checkpoint(const std::string& name) {
    auto bytes = read_file_start(name, kMaxCheckpointBytes);
    if (!bytes) return fail(CheckpointReadError{std::move(bytes).error(), std::nullopt});
    auto read = decode_checkpoint(*bytes);
    if (!read) {
        CheckpointError content = read.error();
        // The reader stops at the most a checkpoint can hold: the bytes past
        // the checksum are counted to the end of the file.
        struct stat st {};
        if (content.kind == CheckpointError::Kind::TrailingBytes &&
            bytes->size() == kMaxCheckpointBytes && ::stat(name.c_str(), &st) == 0 &&
            static_cast<std::uint64_t>(st.st_size) > bytes->size())
            content.number += static_cast<std::uint64_t>(st.st_size) - bytes->size();
        FileError file;
        file.action = FileAction::Read;
        file.path = name;
        return fail(CheckpointReadError{std::move(file), content});
    }
    return std::move(read).value();
}

std::string checkpoint_read_message(const CheckpointReadError& e) {
    if (!e.content) return file_error_message(e.file);
    return format(tr("cannot read %1$s: %2$s"),
                  {shown_name(e.file.path, FileAction::Read), checkpoint_message(*e.content)});
}

Result<void, FileError> CheckpointKeeper::write(const Checkpoint& c, double now) {
    ++tries_;
    next_ = now + period_;
    const auto bytes = encode_checkpoint(c);
    Result<void, FileError> written = {};
    if (bytes) {
        written = replace_file(name_, *bytes);
    } else {
        // The command refuses a target no checkpoint holds before the run:
        // not reached, but told as a tour file's same fault would be.
        FormatError too_long;
        too_long.fault = FormatFault::ObjectiveTooLong;
        too_long.value = c.objectif.size();
        too_long.limit = kMaxCheckpointText;
        written = fail(format_error(FileAction::Write, name_, too_long));
    }
    if (written) {
        failing_.reset();
        new_failure_ = false;
        return written;
    }
    new_failure_ = !(failing_ && *failing_ == written.error());
    failing_ = written.error();
    return written;
}

}  // namespace pdc::cli
