// SPDX-License-Identifier: MIT
#include "cli/outputs/output.h"

#include <utility>
#include <vector>

#include "cli/options/cli_options.h"
#include "cli/process/fd_stream.h"
#include "tourfile/file_io.h"

namespace pdc::cli {

// Moves whole files in and out for the command, taking kStdStream as the name of the stream passed
// in and any other name as a file on disk. Writes to a stream end in a flush and a check, since
// buffered bytes may fail only when they leave. Tour input is first gathered as raw bytes, then
// decoded, and an error from either step is passed up as a FileError.
Result<void, FileError> check_stream(std::ostream& out) {
    if (out) out.flush();
    if (out) return {};
    return fail(system_error(FileAction::Write, kStdStream, stream_error(out)));
}

Result<void, FileError> write_output(const std::string& name, std::span<const std::uint8_t> bytes,
                                     std::ostream& out) {
    if (name == kStdStream) {
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        return check_stream(out);
    }
    return replace_file(name, bytes);
}

namespace {
Result<std::vector<std::uint8_t>, FileError> read_bytes(const std::string& name, std::istream& in) {
    if (name != kStdStream) return read_file_start(name, kMaxTourReadBytes);
    // Standard input may be a pipe: read up to the most a tour file may hold.
    std::vector<std::uint8_t> bytes(kMaxTourReadBytes);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A short read sets the stream's fail bit too, so only a kept errno or the bad bit counts as a
    // read error.
    if (const int error = stream_error(in); error != 0 || in.bad())
        return fail(system_error(FileAction::Read, kStdStream, error));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}
}  // namespace

Result<TourRecord, FileError> read_tour_input(const std::string& name, std::istream& in) {
    auto bytes = read_bytes(name, in);
    if (!bytes) return fail(std::move(bytes).error());
    auto read = decode_tour_file(*bytes);
    if (!read) return fail(format_error(FileAction::Read, name, std::move(read).error()));
    return std::move(read).value();
}

}  // namespace pdc::cli
