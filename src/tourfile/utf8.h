// SPDX-License-Identifier: MIT
#pragma once
// Strict UTF-8 check for the texts of tour files.

#include <cstddef>
#include <string>
#include <string_view>

namespace pdc {

// True when text is well-formed UTF-8: no stray continuation bytes, no
// truncated sequence, no overlong form, no surrogate (U+D800..U+DFFF) and
// nothing above U+10FFFF.
bool is_valid_utf8(std::string_view text);

// A valid UTF-8 text made fit for a message: control characters become '?'
// and a text longer than max_bytes is cut on a character boundary and ends
// with "…".
std::string shown_text(std::string_view text, std::size_t max_bytes);

}  // namespace pdc
