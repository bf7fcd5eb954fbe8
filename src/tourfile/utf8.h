// SPDX-License-Identifier: MIT
#pragma once
// Strict UTF-8 for the texts of tour files, and the reading of any bytes as
// UTF-8 that the messages and the JSON of the companion command build on.

#include <cstddef>
#include <string>
#include <string_view>

namespace pdc {

// One step through bytes read as UTF-8: a character, or one maximal part of
// an ill-formed sequence (a byte that cannot start a character, or a start
// whose continuation is cut or wrong), which a reader replaces by U+FFFD.
struct Utf8Step {
    char32_t code = 0;       // the character; 0xFFFD for an ill-formed part
    std::size_t length = 1;  // bytes taken, at least 1
    bool valid = true;
};

// The step at byte `at` (which must be inside text).
Utf8Step utf8_step(std::string_view text, std::size_t at);

// True when text is well-formed UTF-8: no stray continuation bytes, no
// truncated sequence, no overlong form, no surrogate (U+D800..U+DFFF) and
// nothing above U+10FFFF.
bool is_valid_utf8(std::string_view text);

// Characters that may change what a terminal or a text view shows instead of
// being shown: the C0 controls, DEL, the C1 controls (U+0080..U+009F, CSI
// among them) and the bidirectional embeddings, overrides and isolates
// (U+202A..U+202E, U+2066..U+2069).
bool is_hidden_control(char32_t c);

// Text made safe to show on a terminal or in a message: each byte of a hidden
// control and each byte of an ill-formed sequence is written as a backslash
// and three octal digits ("\033"), as git shows such file names; the rest
// passes as it is.
std::string escaped_text(std::string_view text);

// escaped_text of at most max_bytes of text, cut on a character boundary and
// then ending with "…".
std::string shown_text(std::string_view text, std::size_t max_bytes);

}  // namespace pdc
