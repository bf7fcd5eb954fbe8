// SPDX-License-Identifier: MIT
#pragma once
// Where the companion command reads and writes: a named file, or standard
// input and output for "-". Every write is checked; a failure comes back as
// a FileError whose path is the name given ("-" for a standard stream).

#include <cstdint>
#include <istream>
#include <ostream>
#include <span>
#include <string>

#include "form/result.h"
#include "tourfile/tour_error.h"
#include "tourfile/tour_file.h"

namespace pdc::cli {

// Writes bytes as the whole content of the named file (replaced at once, as
// the window's saves do), or to out for "-"; out is flushed and checked.
Result<void, FileError> write_output(const std::string& name, std::span<const std::uint8_t> bytes,
                                     std::ostream& out);
// Flushes a standard stream and tells whether everything written to it went
// out; the cause is the errno its buffer kept, when it kept one.
Result<void, FileError> check_stream(std::ostream& out);

// Reads the tour file of the given name, or from in for "-", as "Ouvrir"
// reads a file.
Result<TourRecord, FileError> read_tour_input(const std::string& name, std::istream& in);

}  // namespace pdc::cli
