// SPDX-License-Identifier: MIT
#pragma once
// Where the companion command reads and writes: a named file, or standard
// input and output for "-". Every write is checked; a failure comes back as
// the full message in the user's language.

#include <cstdint>
#include <istream>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "form/result.h"
#include "tourfile/tour_file.h"

namespace pdc::cli {

// How a file name is shown in messages ("-" is standard input or output).
std::string shown_name(const std::string& name, bool input);

// Writes bytes as the whole content of the named file (replaced at once, as
// the window's saves do), or to out for "-"; out is flushed and checked.
Result<void> write_output(const std::string& name, std::span<const std::uint8_t> bytes,
                          std::ostream& out);
// Flushes a stream and tells whether everything written to it went out.
Result<void> check_stream(std::ostream& out, const std::string& shown);

// Reads the tour file of the given name, or from in for "-", as "Ouvrir"
// reads a file.
Result<TourRecord> read_tour_input(const std::string& name, std::istream& in);

}  // namespace pdc::cli
