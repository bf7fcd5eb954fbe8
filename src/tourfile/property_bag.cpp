// SPDX-License-Identifier: MIT
#include "tourfile/property_bag.h"

#include <stdexcept>
#include <utility>

#include "tourfile/le_bytes.h"
#include "tourfile/utf8.h"

namespace pdc {

namespace {
// Opens each image as four raw bytes with no length or terminator, so set_image reads exactly
// kMagic.size() bytes to compare.
constexpr std::string_view kMagic = "PBAG";
constexpr std::uint16_t kVersion = 1;
// Key length, empty key, tag and the smallest value (a 16-bit integer).
constexpr std::size_t kSmallestEntry = 2 + 1 + 2;

FormatError fault(FormatFault f, std::uint64_t entry = 0, std::uint64_t value = 0,
                  std::uint64_t limit = 0) {
    FormatError e;
    e.fault = f;
    e.entry = entry;
    e.value = value;
    e.limit = limit;
    return e;
}
}  // namespace

// Holds only while the variant and BagType list the same types in the same order: a double is
// alternative 2 and gets tag 3. Reordering the variant alone would change the tags written to
// images.
BagType type_of(const BagValue& v) {
    return static_cast<BagType>(v.index() + 1);
}

// Every check comes before the first push_back, so a refused key or text leaves the bag as it was.
void PropertyBag::write(std::string_view key, BagValue value) {
    if (key.size() > kMaxKeyBytes) throw std::invalid_argument("property bag: key too long");
    if (!is_valid_utf8(key)) throw std::invalid_argument("property bag: key is not UTF-8");
    if (const auto* text = std::get_if<std::string>(&value)) {
        if (text->size() > kMaxTextBytes)
            throw std::invalid_argument("property bag: text too long");
        if (!is_valid_utf8(*text)) throw std::invalid_argument("property bag: text is not UTF-8");
    }
    entries_.push_back({std::string(key), std::move(value)});
    // read_ runs parallel to entries_: both grow together here and in set_image, and clear()
    // empties both.
    read_.push_back(false);
}

// Each key has its own cursor. With entries A, B, A, the first read of A returns entry 0 and moves
// A's cursor to 1; the second passes over B, returns entry 2 and moves it to 3. The pointer leads
// into entries_, so a later write or set_image can invalidate it.
const BagValue* PropertyBag::read(std::string_view key) {
    auto cursor = next_.find(key);
    if (cursor == next_.end()) cursor = next_.emplace(std::string(key), 0).first;
    for (std::size_t i = cursor->second; i < entries_.size(); ++i) {
        if (read_[i] || entries_[i].key != key) continue;
        read_[i] = true;
        cursor->second = i + 1;
        return &entries_[i].value;
    }
    // An entry appended later gets this index or a higher one, so a key that has run out still
    // finds values written afterwards.
    cursor->second = entries_.size();
    return nullptr;
}

const BagEntry* PropertyBag::first_unread() const {
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (!read_[i]) return &entries_[i];
    return nullptr;
}

std::vector<std::uint8_t> PropertyBag::image() const {
    std::vector<std::uint8_t> out;
    le::put_bytes(out, kMagic);
    le::put_u16(out, kVersion);
    le::put_u32(out, static_cast<std::uint32_t>(entries_.size()));
    for (const BagEntry& e : entries_) {
        // The narrowing loses nothing: write() limits a key to kMaxKeyBytes, and set_image takes
        // key lengths from 16 bits.
        le::put_u16(out, static_cast<std::uint16_t>(e.key.size()));
        le::put_bytes(out, e.key);
        le::put_u8(out, static_cast<std::uint8_t>(type_of(e.value)));
        std::visit(
            [&out](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                // A date and a double both become the same eight-byte form, so the tag alone tells
                // them apart. The last branch is for text; another alternative in BagValue needs
                // its own branch here and its own case in set_image.
                if constexpr (std::is_same_v<V, std::int16_t>) {
                    // Keeps the bit pattern: -1 is written as FF FF, and set_image casts it back
                    // to -1.
                    le::put_u16(out, static_cast<std::uint16_t>(v));
                } else if constexpr (std::is_same_v<V, BagDate>) {
                    le::put_f64(out, v.days);
                } else if constexpr (std::is_same_v<V, double>) {
                    le::put_f64(out, v);
                } else {
                    le::put_u32(out, static_cast<std::uint32_t>(v.size()));
                    le::put_bytes(out, v);
                }
            },
            e.value);
    }
    return out;
}

void PropertyBag::clear() {
    entries_.clear();
    read_.clear();
    next_.clear();
}

Result<void, FormatError> PropertyBag::set_image(std::span<const std::uint8_t> image) {
    clear();
    // Clears a second time because entries before the faulty one may already have been added.
    auto refuse = [this](FormatError why) {
        clear();
        return fail(std::move(why));
    };
    le::Reader in(image);
    const auto magic = in.bytes(kMagic.size());
    if (!magic || *magic != kMagic) return refuse(fault(FormatFault::NotBag));
    // Both reads can precede the check, since a read that finds too few bytes returns nothing and
    // does not move.
    const auto version = in.u16();
    const auto count = in.u32();
    if (!version || !count) return refuse(fault(FormatFault::BagHeaderTruncated));
    if (*version != kVersion)
        return refuse(fault(FormatFault::UnknownBagVersion, 0, *version, kVersion));
    // Checked before anything is reserved: each entry takes some bytes.
    if (*count > in.left() / kSmallestEntry)
        return refuse(fault(FormatFault::TooManyEntries, 0, *count, in.left()));
    // With 20 bytes left, at most 20 / 5 = 4 entries get this far. Dividing the bytes instead of
    // multiplying the count avoids overflow.
    entries_.reserve(*count);
    read_.reserve(*count);
    // Counts from 1, so that entry 0 in a FormatError can mean that no single entry is concerned.
    for (std::uint32_t k = 1; k <= *count; ++k) {
        const auto truncated = [&] { return refuse(fault(FormatFault::EntryTruncated, k)); };
        const auto key_length = in.u16();
        if (!key_length) return truncated();
        const auto key = in.bytes(*key_length);
        if (!key) return truncated();
        if (!is_valid_utf8(*key)) return refuse(fault(FormatFault::KeyNotUtf8, k));
        const auto tag = in.u8();
        if (!tag) return truncated();
        BagValue value;
        switch (*tag) {
            case static_cast<std::uint8_t>(BagType::Int16): {
                const auto v = in.u16();
                if (!v) return truncated();
                value = static_cast<std::int16_t>(*v);
                break;
            }
            case static_cast<std::uint8_t>(BagType::Date): {
                const auto v = in.f64();
                if (!v) return truncated();
                // The BagDate wrapper selects the date alternative; a bare double would be stored,
                // and later tagged, as a double.
                value = BagDate{*v};
                break;
            }
            case static_cast<std::uint8_t>(BagType::Double): {
                const auto v = in.f64();
                if (!v) return truncated();
                value = *v;
                break;
            }
            case static_cast<std::uint8_t>(BagType::Text): {
                const auto length = in.u32();
                if (!length) return truncated();
                const auto text = in.bytes(*length);
                if (!text) return truncated();
                if (!is_valid_utf8(*text)) return refuse(fault(FormatFault::TextNotUtf8, k));
                value = std::string(*text);
                break;
            }
            default:
                // The tag decides how long the value is, so an entry of unknown type cannot be
                // skipped to reach the next.
                return refuse(fault(FormatFault::UnknownType, k, *tag));
        }
        // The key was a view into the image until now; the copy lets the bag outlive those bytes.
        entries_.push_back({std::string(*key), std::move(value)});
        read_.push_back(false);
    }
    if (in.left() != 0) return refuse(fault(FormatFault::TrailingBytes, 0, in.left()));
    return {};
}

}  // namespace pdc
