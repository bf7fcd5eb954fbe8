// SPDX-License-Identifier: MIT
#include "cli/output.h"

#include <cerrno>

#include "cli/cli_options.h"
#include "cli/messages.h"
#include "tourfile/file_io.h"

namespace pdc::cli {

// Carries bytes between the command and either a named file or a standard stream, and turns a
// failure into one translated sentence. Stream writes end in check_stream, which flushes; named
// files go through replace_file. Reading gathers the bytes first and decodes them afterwards, and
// both directions name the place through shown_name.
std::string shown_name(const std::string& name, bool input) {
    if (name == kStdStream) return input ? tr("standard input") : tr("standard output");
    return format(tr("the file '%s'"), {name});
}

Result<void> check_stream(std::ostream& out, const std::string& shown) {
    // A write that failed before the flush left its errno behind.
    int error = errno;
    if (out) {
        // Cleared just before the flush, so that a value found afterwards comes from the flush and
        // not from an earlier call. A stream that has already failed skips this and keeps the
        // errno saved above.
        errno = 0;
        out.flush();
        error = errno;
    }
    if (out) return {};
    // An errno of 0 gives no system reason to quote, so a general one takes its place.
    return fail(format(tr("cannot write to %s: %s"),
                       {shown, error ? errno_message(error) : tr("the write failed")}));
}

Result<void> write_output(const std::string& name, std::span<const std::uint8_t> bytes,
                          std::ostream& out) {
    if (name == kStdStream) {
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        return check_stream(out, shown_name(name, false));
    }
    if (const Result<void> written = replace_file(name, bytes); !written)
        return fail(format(tr("cannot write to %s: %s"),
                           {shown_name(name, false), file_reason(written.error())}));
    return {};
}

namespace {
Result<std::vector<std::uint8_t>> read_bytes(const std::string& name, std::istream& in) {
    if (name != kStdStream) {
        auto start = read_file_start(name, kMaxTourReadBytes);
        if (!start) return fail(file_reason(start.error()));
        return std::move(start).value();
    }
    // Standard input may be a pipe: read up to the most a tour file may hold.
    std::vector<std::uint8_t> bytes(kMaxTourReadBytes);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Input shorter than the buffer sets the fail and end-of-file bits, which is normal here; only
    // the bad bit means a read error. The buffer is then cut to the count really read.
    if (in.bad()) return fail(tr("the read failed"));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}
}  // namespace

Result<TourRecord> read_tour_input(const std::string& name, std::istream& in) {
    // Both failures, of the read and of the decoding, get the same wording around their own
    // reason.
    auto cannot = [&name](const std::string& why) {
        return fail(format(tr("cannot read %s: %s"), {shown_name(name, true), why}));
    };
    const auto bytes = read_bytes(name, in);
    if (!bytes) return cannot(bytes.error());
    auto read = decode_tour_file(*bytes);
    if (!read) return cannot(file_reason(read.error()));
    return std::move(read).value();
}

}  // namespace pdc::cli
