// SPDX-License-Identifier: MIT
#pragma once
// The tour file: a 12-byte header that marks a one-dimensional array of bytes
// and gives its length, then the byte image of a property bag holding the 64
// step numbers of the board and the four statistics of the last run with live
// display. The byte layout is described in docs/tour-file.md.
//
// Pure functions on bytes: no file system, no form. The reader trusts nothing
// in its input; a save refuses a record that the reader would refuse, so that
// every file the program writes opens again.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "board/ccase.h"
#include "board/supervision.h"
#include "form/result.h"
#include "tourfile/property_bag.h"

namespace pdc {

inline constexpr std::string_view kTourMagic = "PCVT";
inline constexpr std::uint16_t kTourFormatVersion = 1;
inline constexpr std::size_t kTourHeaderBytes = 12;
// Largest bag image a tour file may declare; a real tour needs under 1 KiB.
inline constexpr std::uint32_t kMaxTourImageBytes = 4u << 20;
// The most the reader ever takes from the start of a file.
inline constexpr std::size_t kMaxTourReadBytes = kTourHeaderBytes + kMaxTourImageBytes;

inline constexpr std::string_view kKeySquare = "caseNB";
inline constexpr std::string_view kKeyTime = "sp_time";
inline constexpr std::string_view kKeyForward = "sp_av";
inline constexpr std::string_view kKeyBack = "sp_rec";
inline constexpr std::string_view kKeyObjective = "sp_obj";

// The bytes of a tour's bag image besides the objective's text: the bag
// header, 64 squares, three numbers and the objective's key, tag and length.
inline constexpr std::size_t kTourImageBytesBesideObjective =
    10 + 64 * (2 + kKeySquare.size() + 1 + 2) + (2 + kKeyTime.size() + 1 + 8) +
    (2 + kKeyForward.size() + 1 + 8) + (2 + kKeyBack.size() + 1 + 8) +
    (2 + kKeyObjective.size() + 1 + 4);
// The longest objective a tour file can hold, in bytes.
inline constexpr std::size_t kMaxObjectiveBytes =
    kMaxTourImageBytes - kTourImageBytesBesideObjective;

// What a tour file holds.
struct TourRecord {
    // Square k (0 = A1): its step number when it is on the path, else 0.
    std::array<std::int16_t, 64> squares{};
    supervision stats;
};

// What a save takes from a board: square k's index when it is on the path,
// 0 when it is free (free = -1); and a copy of the statistics.
TourRecord tour_record_of(std::span<const CcaseNB> board, const supervision& stats);

// The statistics as the reader accepts them: a finite time, finite counters
// that are not negative, a UTF-8 objective; else the first fault.
Result<void, FormatError> check_stats(const supervision& stats);

// The 68 entries of a record, in file order.
PropertyBag tour_bag(const TourRecord& r);

// The whole file for a record. A record whose statistics check_stats refuses,
// or whose objective is longer than kMaxObjectiveBytes, is refused.
Result<std::vector<std::uint8_t>, FormatError> encode_tour_file(const TourRecord& r);

// Reads a record out of a bag as "Ouvrir" does: 64 reads of "caseNB", then
// "sp_time", "sp_av", "sp_rec" and "sp_obj". Each entry must have its type,
// none may be missing and none may be left unread; else the first fault.
Result<TourRecord, FormatError> tour_from_bag(PropertyBag& bag);
// Reads a whole file from its first bytes; anything after the image is ignored.
Result<TourRecord, FormatError> decode_tour_file(std::span<const std::uint8_t> bytes);

// The objective as the replay's 16-bit target, read as "Progression" reads the
// "Objectif" box: the number the text begins with, rounded half to even and
// held at the 16-bit limits. "" and "abc" give 0.
std::int16_t objective_number(std::string_view objectif);

}  // namespace pdc
