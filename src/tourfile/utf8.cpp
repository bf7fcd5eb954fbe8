// SPDX-License-Identifier: MIT
#include "tourfile/utf8.h"

#include <cstdio>

namespace pdc {

// Decodes bytes as UTF-8 one step at a time; the validity check, the escaping and the cutting of
// long texts all move forward by the length a step returns. That length is at least 1 even for an
// ill-formed part, so their loops end on any input. Shortening chooses its cut on the raw bytes
// and escapes afterwards, so no escape is split, but the result can be longer than the limit.
Utf8Step utf8_step(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) return {lead, 1, true};
    std::size_t length = 0;
    char32_t code = 0;
    // Bounds of the second byte; the later ones are always 0x80..0xBF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
        if (lead == 0xE0) low = 0xA0;   // overlong below U+0800
        if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
        if (lead == 0xF0) low = 0x90;   // overlong below U+10000
        if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
    } else {
        return {0xFFFD, 1, false};  // continuation byte, C0/C1 or F5..FF as a lead
    }
    for (std::size_t k = 1; k < length; ++k) {
        if (at + k >= text.size()) return {0xFFFD, k, false};
        const auto c = static_cast<unsigned char>(text[at + k]);
        // A byte out of bounds is not taken: the part ends before it and the next step reads it as
        // a start. E2 41 gives an ill-formed part of length 1, then "A".
        if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF)) return {0xFFFD, k, false};
        // Six bits join per continuation byte: C3 A9 starts as 3 and becomes 3 * 64 + 0x29 = 0xE9.
        code = (code << 6) | (c & 0x3Fu);
    }
    return {code, length, true};
}

bool is_valid_utf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Step s = utf8_step(text, i);
        if (!s.valid) return false;
        i += s.length;
    }
    return true;
}

bool is_hidden_control(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

namespace {
void append_escaped(std::string& out, std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Step s = utf8_step(text, i);
        if (s.valid && !is_hidden_control(s.code)) {
            out.append(text.substr(i, s.length));
        } else {
            for (std::size_t k = 0; k < s.length; ++k) {
                // A backslash, three digits and the closing zero; the largest byte, 0xFF, gives
                // "\377".
                char octal[5];
                std::snprintf(octal, sizeof octal, "\\%03o",
                              static_cast<unsigned>(static_cast<unsigned char>(text[i + k])));
                out += octal;
            }
        }
        i += s.length;
    }
}
}  // namespace

std::string escaped_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    append_escaped(out, text);
    return out;
}

std::string shown_text(std::string_view text, std::size_t max_bytes) {
    if (text.size() <= max_bytes) return escaped_text(text);
    std::size_t cut = 0;
    while (cut < text.size()) {
        const std::size_t next = cut + utf8_step(text, cut).length;
        // A character that would cross the limit is dropped whole: with a limit of 4, "abcé" (5
        // bytes) is cut to "abc".
        if (next > max_bytes) break;
        cut = next;
    }
    std::string out = escaped_text(text.substr(0, cut));
    return out + "\xE2\x80\xA6";
}

}  // namespace pdc
