// SPDX-License-Identifier: MIT
#pragma once
// The file system side of tour files (POSIX): reading the start of a file and
// replacing a file's content without ever leaving it half-written. Failures
// come back as French reasons, ready for a message.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "form/result.h"

namespace pdc {

// The French reason for an errno value ("plus de place sur le disque", ...).
std::string errno_reason(int error);

// At most max_bytes from the start of the named file, which must be a regular
// file, or the French reason why it could not be read. Never blocks on a pipe
// or a device, never reads past max_bytes.
Result<std::vector<std::uint8_t>> read_file_start(const std::string& name, std::size_t max_bytes);

// Writes bytes as the whole content of the named file. The bytes go to a new
// file beside it (same folder, unique name), which is flushed to the disk and
// then renamed over the name, so that the name holds either its old content or
// the new one, never a part. An existing file keeps its permission bits; an
// existing file without write permission, a folder, a device or a pipe is
// not replaced. A symbolic link is followed: the file it points to is
// replaced and the link kept.
// On failure: a French reason, the temporary file is gone and an existing
// file is as it was.
Result<void> replace_file(const std::string& name, std::span<const std::uint8_t> bytes);

}  // namespace pdc
