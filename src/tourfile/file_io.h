// SPDX-License-Identifier: MIT
#pragma once
// The file system side of tour files (POSIX): reading the start of a file and
// replacing a file's content without ever leaving it half-written. Failures
// come back as a FileError: the file, and the errno or the kind of file that
// stood in the way.

#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "form/result.h"
#include "tourfile/tour_error.h"

namespace pdc {

// At most max_bytes from the start of the named file, which must be a regular
// file. Read up to its end or max_bytes, whatever size the file reports (the
// files of /proc report 0). Never blocks on a pipe or a device.
Result<std::vector<std::uint8_t>, FileError> read_file_start(const std::string& name,
                                                             std::size_t max_bytes);

// The call that writes the bytes of a save, as write(2) does; a test puts
// another one in its place to see a save fail half-way.
using WriteCall = ssize_t (*)(int fd, const void* bytes, std::size_t count);

// The system calls of a save that its safety rests on, in the order it
// makes them: write(2) the bytes into the new file, fsync(2) it, rename(2) it
// over the name, then fsync(2) the folder. A test puts others in their
// place to follow that order or to make one of them fail.
struct SaveCalls {
    WriteCall write = &::write;
    int (*fsync)(int fd) = &::fsync;
    int (*rename)(const char* from, const char* to) = &::rename;
};

// Writes bytes as the whole content of the named file. The bytes go to a new
// file beside it (same folder, unique name), which is flushed to the disk and
// then renamed over the name, the folder flushed after, so that after a power
// cut the name holds either its old content or the new one, never a part.
// An existing file keeps its permission bits, and its owner and group where
// the process may give them (root replacing another user's file); an
// existing file without write permission, a folder, a device or a pipe is
// not replaced. A symbolic link is followed: the file it points to is
// replaced and the link kept.
// The temporary files that saves of the same name left behind when their
// process was killed are removed: those of a process that no longer exists,
// untouched for kStaleTemporarySeconds (a process of another machine sharing
// the folder is not seen, and its save takes far less).
// On failure: the temporary file is gone, an existing file is as it was, and
// the error says so (existing_kept).
Result<void, FileError> replace_file(const std::string& name, std::span<const std::uint8_t> bytes,
                                     const SaveCalls& calls);
inline Result<void, FileError> replace_file(const std::string& name,
                                            std::span<const std::uint8_t> bytes,
                                            WriteCall write = &::write) {
    return replace_file(name, bytes, SaveCalls{.write = write});
}

inline constexpr int kStaleTemporarySeconds = 600;

}  // namespace pdc
