// SPDX-License-Identifier: MIT
#pragma once
// PropertyBag: an ordered list of keyed, typed entries, as a tour file holds
// it. A key may be written several times; reading a key gives back, one read
// after the other, the values written under it in the order of writing, and
// reads of other keys in between do not disturb that order. The whole bag can
// be taken as a byte image and a bag set again from such an image; the layout
// of the image is described in docs/tour-file.md.

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "form/result.h"
#include "tourfile/tour_error.h"

namespace pdc {

// A date value (a time counted in days), kept apart from a plain double so
// that the bag knows which of the two an entry holds.
struct BagDate {
    double days = 0.0;
};

// Alternatives in the order of the tags: index + 1 is the tag.
using BagValue = std::variant<std::int16_t, BagDate, double, std::string>;

BagType type_of(const BagValue& v);

struct BagEntry {
    std::string key;
    BagValue value;
};

class PropertyBag {
public:
    // Longest key the image can hold, in bytes.
    static constexpr std::size_t kMaxKeyBytes = 0xFFFF;
    // Longest text value the image can hold, in bytes.
    static constexpr std::size_t kMaxTextBytes = 0xFFFFFFFFu;

    // Appends an entry. A key or a text value that is not valid UTF-8, or that
    // is longer than the image can hold, throws std::invalid_argument: the bag
    // only ever holds what its image can give back.
    void write(std::string_view key, BagValue value);

    // The value of the first entry under key that no read has returned yet;
    // nullptr when there is none left.
    const BagValue* read(std::string_view key);

    const std::vector<BagEntry>& entries() const { return entries_; }
    // The first entry (in writing order) that no read has returned, or nullptr.
    const BagEntry* first_unread() const;

    // The whole bag as bytes.
    std::vector<std::uint8_t> image() const;

    // Replaces the content by the entries of an image, all unread. On failure
    // what is wrong with the image, and the bag is left empty. Every length in
    // the image is checked against the bytes that remain before it is used.
    Result<void, FormatError> set_image(std::span<const std::uint8_t> image);

private:
    void clear();

    std::vector<BagEntry> entries_;
    std::vector<bool> read_;
    // Per key, the position from which its next read searches: no unread entry
    // under that key stands before it.
    std::map<std::string, std::size_t, std::less<>> next_;
};

}  // namespace pdc
