// SPDX-License-Identifier: MIT
#pragma once
// Why a tour file could not be read or written, as values: what failed, on
// which file, and the system's errno or the fault in the bytes with the
// numbers and keys it concerns. This floor makes no sentence of them; the
// window and the companion command each word them in their user's language.

#include <cstdint>
#include <string>
#include <utility>

namespace pdc {

// The value types of a property bag and their tags in its image.
enum class BagType : std::uint8_t { Int16 = 1, Date = 2, Double = 3, Text = 4 };

// What is wrong with the bytes of a tour file, or with a record that a save
// would write. The members of FormatError that a fault fills are named
// beside it; the others stay 0 or empty.
enum class FormatFault : std::uint8_t {
    // The file as a whole.
    Empty,            // not one byte
    NotTourFile,      // it does not begin with the tour-file marker
    HeaderTruncated,  // value: the bytes there are, limit: the header's size
    UnknownVersion,   // value: the file's format version, limit: the one known
    NotByteArray,     // the header marks a value other than an array of bytes
    ImageTooLong,     // value: the length the header gives, limit: the most allowed
    ImageTruncated,   // value: the length the header gives, limit: the bytes there are
    // The property bag inside.
    NotBag,              // the image does not begin with the bag's marker
    BagHeaderTruncated,  // the image ends inside the bag's header
    UnknownBagVersion,   // value: the bag's version, limit: the one known
    TooManyEntries,      // value: the entries announced, limit: the bytes that follow
    EntryTruncated,      // entry: the entry the image ends in
    KeyNotUtf8,          // entry
    TextNotUtf8,         // entry
    UnknownType,         // entry, value: the type tag
    TrailingBytes,       // value: the bytes after the last entry
    // The tour in the bag.
    MissingSquares,   // key, value: the square entries there are (64 wanted)
    ExtraSquare,      // key: a 65th square entry
    MissingEntry,     // key
    WrongType,        // key, entry: the square's number (1 to 64; 0 for the
                      // statistics), found, wanted
    UnexpectedEntry,  // key: an entry no tour has
    // The statistics.
    TimeNotFinite,     // key
    ForwardNotCount,   // key: not a finite number 0 or more
    BackNotCount,      // key: the same
    ObjectiveNotUtf8,  // key
    ObjectiveTooLong,  // value: the objective's bytes, limit: the most a file holds
};

struct FormatError {
    FormatFault fault = FormatFault::Empty;
    std::uint64_t value = 0;
    std::uint64_t limit = 0;
    std::uint64_t entry = 0;
    std::string key;
    BagType found = BagType::Int16;
    BagType wanted = BagType::Int16;

    bool operator==(const FormatError&) const = default;
};

// The system's reasons, grouped as the messages tell them apart.
enum class SystemCause : std::uint8_t {
    Unknown,       // no errno is known
    NoSpace,       // ENOSPC, EDQUOT
    Denied,        // EACCES, EPERM
    IsFolder,      // EISDIR
    NotFound,      // ENOENT
    NotFolder,     // ENOTDIR
    ReadOnly,      // EROFS
    TooBig,        // EFBIG
    NameTooLong,   // ENAMETOOLONG
    InputOutput,   // EIO
    BrokenPipe,    // EPIPE: nothing reads the other end
    NotOpen,       // EBADF
    LinkLoop,      // ELOOP
    TooManyFiles,  // EMFILE, ENFILE
    NoMemory,      // ENOMEM
    Busy,          // EBUSY, ETXTBSY
    Other,         // any other errno: told by its name and number
};
SystemCause system_cause(int error);
// The symbolic name of an errno value ("EPIPE"), or "" when it has none.
std::string errno_name(int error);

enum class FileAction : std::uint8_t { Read, Write };

enum class FileFault : std::uint8_t {
    System,      // the system refused: `error` holds errno (0: no reason given)
    NotRegular,  // a device, a pipe or a socket, which is never read or replaced
    Format,      // the bytes, or the record to write, are not a tour: `format`
};

struct FileError {
    FileAction action = FileAction::Read;
    std::string path;  // the name as the caller gave it
    FileFault fault = FileFault::System;
    int error = 0;
    FormatError format;
    // A save failed where a file exists, and that file was left as it was.
    bool existing_kept = false;

    bool operator==(const FileError&) const = default;
};

inline FileError system_error(FileAction action, std::string path, int error) {
    FileError e;
    e.action = action;
    e.path = std::move(path);
    e.error = error;
    return e;
}

inline FileError format_error(FileAction action, std::string path, FormatError format) {
    FileError e;
    e.action = action;
    e.path = std::move(path);
    e.fault = FileFault::Format;
    e.format = std::move(format);
    return e;
}

}  // namespace pdc
