// SPDX-License-Identifier: MIT
#include "tourfile/tour_file.h"

#include <cmath>
#include <optional>
#include <utility>

#include "form/convert.h"
#include "tourfile/le_bytes.h"
#include "tourfile/utf8.h"

namespace pdc {

namespace {
// Header bytes that encode_tour_file writes after the version and decode_tour_file requires
// unchanged.
constexpr std::uint8_t kElementByte = 1;
constexpr std::uint8_t kOneDimension = 1;

FormatError fault(FormatFault f, std::uint64_t value = 0, std::uint64_t limit = 0) {
    FormatError e;
    e.fault = f;
    e.value = value;
    e.limit = limit;
    return e;
}

FormatError about(FormatFault f, std::string_view key) {
    FormatError e;
    e.fault = f;
    e.key = std::string(key);
    return e;
}

FormatError wrong_type(std::string_view key, std::uint64_t square, const BagValue& v,
                       BagType wanted) {
    FormatError e = about(FormatFault::WrongType, key);
    e.entry = square;
    e.found = type_of(v);
    e.wanted = wanted;
    return e;
}

// Testing for finiteness also rejects NaN. Fractions pass: 2.5 is accepted, -1 is not.
bool is_counter(double v) {
    return std::isfinite(v) && v >= 0.0;
}
}  // namespace

// A free square is recorded as 0, whatever index it still carries. Squares beyond the record's
// size are ignored, and a shorter board leaves the remaining ones at the record's initial values.
TourRecord tour_record_of(std::span<const CcaseNB> board, const supervision& stats) {
    TourRecord r;
    const std::size_t n = board.size() < r.squares.size() ? board.size() : r.squares.size();
    for (std::size_t k = 0; k < n; ++k)
        r.squares[k] = board[k].free == kTrue ? std::int16_t{0} : board[k].index;
    r.stats = stats;
    return r;
}

// Shared by encoding and decoding, so both hold the statistics to the same rules. The first fault
// found is the one reported; a negative time is accepted.
Result<void, FormatError> check_stats(const supervision& s) {
    if (!std::isfinite(s.temps)) return fail(about(FormatFault::TimeNotFinite, kKeyTime));
    if (!is_counter(s.av)) return fail(about(FormatFault::ForwardNotCount, kKeyForward));
    if (!is_counter(s.rec)) return fail(about(FormatFault::BackNotCount, kKeyBack));
    if (!is_valid_utf8(s.objectif))
        return fail(about(FormatFault::ObjectiveNotUtf8, kKeyObjective));
    return {};
}

// PropertyBag::write throws on an objective that is not UTF-8, so check the statistics first, as
// encode_tour_file does. The squares share one key, and their order of writing alone says which
// square each value belongs to.
PropertyBag tour_bag(const TourRecord& r) {
    PropertyBag bag;
    for (std::int16_t v : r.squares) bag.write(kKeySquare, v);
    bag.write(kKeyTime, BagDate{r.stats.temps});
    bag.write(kKeyForward, r.stats.av);
    bag.write(kKeyBack, r.stats.rec);
    bag.write(kKeyObjective, r.stats.objectif);
    return bag;
}

Result<std::vector<std::uint8_t>, FormatError> encode_tour_file(const TourRecord& r) {
    // Must come before tour_bag, so that a bad objective comes back as a FormatError and not as an
    // exception.
    if (auto fine = check_stats(r.stats); !fine) return fail(std::move(fine).error());
    if (r.stats.objectif.size() > kMaxObjectiveBytes)
        return fail(
            fault(FormatFault::ObjectiveTooLong, r.stats.objectif.size(), kMaxObjectiveBytes));
    const std::vector<std::uint8_t> image = tour_bag(r).image();
    std::vector<std::uint8_t> out;
    out.reserve(kTourHeaderBytes + image.size());
    le::put_bytes(out, kTourMagic);
    le::put_u16(out, kTourFormatVersion);
    le::put_u8(out, kElementByte);
    le::put_u8(out, kOneDimension);
    // Counts the image alone, without the header; decode_tour_file compares it with the bytes left
    // after the header.
    le::put_u32(out, static_cast<std::uint32_t>(image.size()));
    out.insert(out.end(), image.begin(), image.end());
    return out;
}

// Uses up the bag: reads mark entries as taken, and whatever stays unmarked is reported as extra.
// The bag must therefore arrive with all its entries unread.
Result<TourRecord, FormatError> tour_from_bag(PropertyBag& bag) {
    TourRecord r;
    for (std::size_t k = 0; k < r.squares.size(); ++k) {
        const BagValue* v = bag.read(kKeySquare);
        if (!v) {
            FormatError e = about(FormatFault::MissingSquares, kKeySquare);
            // The index of the failed read equals the number of squares found: if entries 0 to 59
            // were there, k is 60.
            e.value = k;
            return fail(std::move(e));
        }
        const auto* step = std::get_if<std::int16_t>(v);
        if (!step) return fail(wrong_type(kKeySquare, k + 1, *v, BagType::Int16));
        r.squares[k] = *step;
    }
    // The four statistics, each with the type the table gives it.
    std::optional<FormatError> why;
    // Keeps the first fault in why, after which further calls return null without reading. The
    // four calls below can thus run in a row with a single check after them.
    auto next = [&bag, &why](std::string_view key, BagType wanted) -> const BagValue* {
        if (why) return nullptr;
        const BagValue* v = bag.read(key);
        if (!v)
            why = about(FormatFault::MissingEntry, key);
        else if (type_of(*v) != wanted)
            why = wrong_type(key, 0, *v, wanted);
        else
            return v;
        return nullptr;
    };
    const BagValue* time = next(kKeyTime, BagType::Date);
    const BagValue* forward = next(kKeyForward, BagType::Double);
    const BagValue* back = next(kKeyBack, BagType::Double);
    const BagValue* objective = next(kKeyObjective, BagType::Text);
    if (why) return fail(std::move(*why));
    // next() has already compared the types, so these std::get calls cannot throw. The pointers
    // remain valid because nothing is written to the bag in between.
    r.stats.temps = std::get<BagDate>(*time).days;
    r.stats.av = std::get<double>(*forward);
    r.stats.rec = std::get<double>(*back);
    r.stats.objectif = std::get<std::string>(*objective);

    // All wanted squares have been taken by now, so one left over is surplus. A second time entry
    // also ends up here, as UnexpectedEntry.
    if (const BagEntry* extra = bag.first_unread()) {
        if (extra->key == kKeySquare) return fail(about(FormatFault::ExtraSquare, kKeySquare));
        return fail(about(FormatFault::UnexpectedEntry, extra->key));
    }
    // set_image checks that texts are UTF-8 but takes any eight bytes as a number, so NaN or a
    // negative count is first caught here.
    if (auto fine = check_stats(r.stats); !fine) return fail(std::move(fine).error());
    return r;
}

Result<TourRecord, FormatError> decode_tour_file(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return fail(fault(FormatFault::Empty));
    le::Reader in(bytes);
    // Compares only as much of the marker as the file holds, so a file cut off inside the marker
    // is reported as HeaderTruncated rather than NotTourFile.
    const std::size_t magic_bytes =
        bytes.size() < kTourMagic.size() ? bytes.size() : kTourMagic.size();
    if (*in.bytes(magic_bytes) != kTourMagic.substr(0, magic_bytes))
        return fail(fault(FormatFault::NotTourFile));
    if (bytes.size() < kTourHeaderBytes)
        return fail(fault(FormatFault::HeaderTruncated, bytes.size(), kTourHeaderBytes));
    // These dereferences rely on the size check above: kTourHeaderBytes must cover the marker and
    // the eight bytes read here.
    const std::uint16_t version = *in.u16();
    const std::uint8_t element = *in.u8();
    const std::uint8_t dimensions = *in.u8();
    const std::uint32_t length = *in.u32();
    if (version != kTourFormatVersion)
        return fail(fault(FormatFault::UnknownVersion, version, kTourFormatVersion));
    if (element != kElementByte || dimensions != kOneDimension)
        return fail(fault(FormatFault::NotByteArray));
    // Tested before the bytes present, so an oversized length is reported as too long even when
    // the file is also cut short.
    if (length > kMaxTourImageBytes)
        return fail(fault(FormatFault::ImageTooLong, length, kMaxTourImageBytes));
    if (length > in.left()) return fail(fault(FormatFault::ImageTruncated, length, in.left()));
    PropertyBag bag;
    // Passes on exactly the announced length; bytes after it in the file are not looked at,
    // whereas leftovers inside the image are a fault.
    if (auto set = bag.set_image(bytes.subspan(kTourHeaderBytes, length)); !set)
        return fail(std::move(set).error());
    return tour_from_bag(bag);
}

std::int16_t objective_number(std::string_view objectif) {
    return round_to_int16_saturated(number_from_text(objectif));
}

}  // namespace pdc
