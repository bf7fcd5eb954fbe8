// SPDX-License-Identifier: MIT
#pragma once
// What a terminal that rewraps its lines when it is resized shows of the
// bytes written to it, as most terminal windows and tmux do: the screen is
// held as its lines, each as long as the text written on it, shown over as
// many rows as the width asks, and the cursor as a place in one of them,
// which a resize keeps. Enough of a terminal for a line redrawn in place:
// characters, carriage return, line feed, and the escapes that erase to the
// end of the row (ESC [ K) or of the screen (ESC [ J) and move up (ESC [ A).

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cli_test {

class TerminalScreen {
public:
    explicit TerminalScreen(std::size_t columns) : columns_(columns) {}

    void resize(std::size_t columns) { columns_ = columns; }

    void write(std::string_view bytes) {
        for (std::size_t k = 0; k < bytes.size();) {
            const unsigned char c = static_cast<unsigned char>(bytes[k]);
            if (c == 0x1B && k + 1 < bytes.size() && bytes[k + 1] == '[') {
                std::size_t end = k + 2;
                while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7E)) ++end;
                if (end == bytes.size()) return;
                const std::string_view number = bytes.substr(k + 2, end - k - 2);
                escape(bytes[end], number.empty() ? 1 : std::stoul(std::string(number)));
                k = end + 1;
            } else if (c == '\r') {
                at_ = row() * columns_;
                k += 1;
            } else if (c == '\n') {
                line_feed();
                k += 1;
            } else {
                // One character, of as many bytes as UTF-8 gives it.
                std::size_t length = 1;
                while (k + length < bytes.size() &&
                       (static_cast<unsigned char>(bytes[k + length]) & 0xC0) == 0x80)
                    ++length;
                put(std::string(bytes.substr(k, length)));
                k += length;
            }
        }
    }

    // The text of each line of the screen, without its trailing blanks; the
    // empty lines after the last one with text left out.
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        for (const std::vector<std::string>& cells : lines_) {
            std::string text;
            for (const std::string& cell : cells) text += cell;
            text.erase(text.find_last_not_of(' ') + 1);
            out.push_back(text);
        }
        while (!out.empty() && out.back().empty()) out.pop_back();
        return out;
    }

    // The rows the lines take at the width of now.
    std::size_t rows() const {
        std::size_t n = 0;
        for (std::size_t k = 0; k < lines_.size(); ++k) n += rows_of(k);
        return n;
    }

private:
    // The rows of line k: one at least, else as many as its text takes.
    std::size_t rows_of(std::size_t k) const {
        const std::size_t cells = lines_[k].size();
        return cells == 0 ? 1 : (cells + columns_ - 1) / columns_;
    }
    // The cursor's row in its line. Past the last column of a full row, the
    // cursor stays on that row until the next character.
    std::size_t row() const {
        const bool pending = at_ > 0 && at_ % columns_ == 0 && at_ == lines_[line_].size();
        return (pending ? at_ - 1 : at_) / columns_;
    }

    void put(std::string cell) {
        std::vector<std::string>& cells = lines_[line_];
        if (cells.size() <= at_) cells.resize(at_ + 1, " ");
        cells[at_] = std::move(cell);
        ++at_;
    }

    void line_feed() {
        const std::size_t column = at_ - row() * columns_;
        if (row() + 1 < rows_of(line_)) {
            at_ += columns_;
            return;
        }
        ++line_;
        if (line_ == lines_.size()) lines_.emplace_back();
        at_ = column < columns_ ? column : columns_ - 1;
    }

    void escape(char final, std::size_t n) {
        std::vector<std::string>& cells = lines_[line_];
        const std::size_t from = at_ < cells.size() ? at_ : cells.size();
        switch (final) {
            case 'K': {  // to the end of the row
                const std::size_t row_end = (row() + 1) * columns_;
                if (row_end >= cells.size())
                    cells.resize(from);
                else
                    std::fill(cells.begin() + static_cast<std::ptrdiff_t>(from),
                              cells.begin() + static_cast<std::ptrdiff_t>(row_end),
                              std::string(1, ' '));
                break;
            }
            case 'J':  // to the end of the screen
                cells.resize(from);
                lines_.resize(line_ + 1);
                break;
            case 'A':  // up n rows, in the same column
                for (; n > 0; --n) {
                    const std::size_t column = at_ - row() * columns_;
                    if (row() > 0) {
                        at_ = (row() - 1) * columns_ + column;
                    } else if (line_ > 0) {
                        --line_;
                        at_ = (rows_of(line_) - 1) * columns_ + column;
                    }
                }
                break;
            default:
                break;
        }
    }

    std::vector<std::vector<std::string>> lines_{1};
    std::size_t line_ = 0;  // the cursor's line
    std::size_t at_ = 0;    // the cursor's place in it
    std::size_t columns_;
};

}  // namespace cli_test
