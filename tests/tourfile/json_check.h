// SPDX-License-Identifier: MIT
#pragma once
// A strict reader of the JSON the companion command prints, written apart
// from its writer: whether a text is one whole JSON value and a newline, with
// strings in well-formed UTF-8 and no raw control character, valid escapes,
// and numbers as the JSON grammar spells them (no "inf", no "nan").

#include <cstddef>
#include <string>
#include <string_view>

namespace tour_test {

class JsonCheck {
public:
    static bool whole(const std::string& text) {
        JsonCheck c(text);
        return !text.empty() && c.value() && c.at_ == text.size() - 1 && text.back() == '\n';
    }

    // Whether the bytes hold, unescaped, a C1 control (U+0080..U+009F) or a
    // bidirectional embedding, override or isolate (U+202A..U+202E,
    // U+2066..U+2069): things a terminal or a viewer may act on.
    static bool has_raw_hidden_control(std::string_view s) {
        for (std::size_t i = 0; i + 1 < s.size(); ++i) {
            const auto a = static_cast<unsigned char>(s[i]);
            const auto b = static_cast<unsigned char>(s[i + 1]);
            if (a == 0xC2 && b >= 0x80 && b <= 0x9F) return true;
            if (i + 2 >= s.size() || a != 0xE2) continue;
            const auto c = static_cast<unsigned char>(s[i + 2]);
            if ((b == 0x80 && c >= 0xAA && c <= 0xAE) || (b == 0x81 && c >= 0xA6 && c <= 0xA9))
                return true;
        }
        return false;
    }

private:
    explicit JsonCheck(const std::string& text) : s_(text) {}

    bool more() const { return at_ < s_.size(); }
    unsigned char peek() const { return static_cast<unsigned char>(s_[at_]); }
    bool eat(char c) {
        if (!more() || s_[at_] != c) return false;
        ++at_;
        return true;
    }
    bool word(const char* w) {
        const std::string_view v(w);
        if (s_.compare(at_, v.size(), v) != 0) return false;
        at_ += v.size();
        return true;
    }
    bool digits() {
        const std::size_t first = at_;
        while (more() && peek() >= '0' && peek() <= '9') ++at_;
        return at_ > first;
    }
    static bool hex(unsigned char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    }
    // One UTF-8 character of two to four bytes: no overlong form, no
    // surrogate, nothing above U+10FFFF.
    bool character() {
        const unsigned char lead = peek();
        const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
        if (length == 0 || lead > 0xF4 || at_ + static_cast<std::size_t>(length) > s_.size())
            return false;
        unsigned long code = lead & (0x7Fu >> length);
        for (int k = 1; k < length; ++k) {
            const auto c = static_cast<unsigned char>(s_[at_ + static_cast<std::size_t>(k)]);
            if ((c & 0xC0) != 0x80) return false;
            code = (code << 6) | (c & 0x3Fu);
        }
        const unsigned long least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        at_ += static_cast<std::size_t>(length);
        return true;
    }
    bool string() {
        if (!eat('"')) return false;
        while (more() && peek() != '"') {
            const unsigned char c = peek();
            if (c < 0x20) return false;
            if (c >= 0x80) {
                if (!character()) return false;
                continue;
            }
            ++at_;
            if (c != '\\') continue;
            if (!more()) return false;
            const unsigned char e = peek();
            ++at_;
            if (e == 'u') {
                for (int k = 0; k < 4; ++k, ++at_)
                    if (!more() || !hex(peek())) return false;
            } else if (std::string_view("\"\\/bfnrt").find(static_cast<char>(e)) ==
                       std::string_view::npos) {
                return false;
            }
        }
        return eat('"');
    }
    bool number() {
        eat('-');
        if (!eat('0') && !(more() && peek() >= '1' && peek() <= '9' && digits())) return false;
        if (eat('.') && !digits()) return false;
        if (more() && (peek() == 'e' || peek() == 'E')) {
            ++at_;
            if (!eat('+')) eat('-');
            if (!digits()) return false;
        }
        return true;
    }
    // The members or elements of an object or array, up to its closing mark.
    bool items(char close, bool members) {
        if (eat(close)) return true;
        do {
            if (members && !(string() && eat(':'))) return false;
            if (!value()) return false;
        } while (eat(','));
        return eat(close);
    }
    bool value() {
        if (!more()) return false;
        switch (s_[at_]) {
            case '{':
                return eat('{') && items('}', true);
            case '[':
                return eat('[') && items(']', false);
            case '"':
                return string();
            case 't':
                return word("true");
            case 'f':
                return word("false");
            case 'n':
                return word("null");
            default:
                return number();
        }
    }

    const std::string& s_;
    std::size_t at_ = 0;
};

}  // namespace tour_test
