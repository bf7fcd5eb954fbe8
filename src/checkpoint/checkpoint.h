// SPDX-License-Identifier: MIT
#pragma once
// The checkpoint of a run of the search: everything a run needs to go on
// exactly where it stopped, as a small versioned file, so that a long run
// can be stopped (or killed) and resumed, on this machine or another, with
// any number of threads or ranks: the state depends on none of them.
//
// It holds the options and the target, the "Objectif" text, the start
// square, the head and the slot it tries first, the two counters, the highest
// step, the attempt limit, the elapsed time of all pieces so far, and every
// field of the 64 squares. No path, name or anything else of the machine.
// The byte layout is described in docs/checkpoint.md.
//
// Pure functions on bytes: the reader trusts nothing in its input. A
// checkpoint whose state no run can leave is refused, so that a resume never
// starts from a board the search would not make.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "board/module1.h"
#include "form/result.h"
#include "search/search_tour.h"

namespace pdc {

inline constexpr std::string_view kCheckpointMagic = "PCVS";
inline constexpr std::uint16_t kCheckpointVersion = 1;
// The longest "Objectif" text a checkpoint holds, as a tour file.
inline constexpr std::size_t kMaxCheckpointText = 4u << 20;
// The most the reader ever takes from a file.
inline constexpr std::size_t kMaxCheckpointBytes = kMaxCheckpointText + 4096;

struct SquareState {
    bool free = true;
    std::int16_t index = 0;
    std::int16_t origine = 0;
    std::int16_t destination = 0;
    std::int16_t contrainte = 0;
    std::int16_t nborigine = 0;
    bool operator==(const SquareState&) const = default;
};

struct Checkpoint {
    bool detection = true;
    bool ordering = true;
    int start = 0;         // the run's start square
    int target = 0;        // the target read, 0 to 64
    std::string objectif;  // the "Objectif" text as the run left it
    // Where the next iteration starts.
    int head = 0;
    int first_slot = 0;
    std::uint64_t avance = 0;
    std::uint64_t recule = 0;
    int max_index = 1;
    std::optional<std::uint64_t> max_attempts;
    // The run has ended: the target reached, or the start square out of moves.
    bool ended = false;
    bool start_exhausted = false;
    // The elapsed time of all the pieces so far, in seconds.
    double seconds = 0;
    std::array<SquareState, 64> squares{};
    bool operator==(const Checkpoint&) const = default;
};

// The most forward attempts or steps back a checkpoint counts, and its
// highest attempt limit: the ceiling of the command's --max-attempts, under
// which every count is exact in a double.
inline constexpr std::uint64_t kMaxCheckpointCount = std::uint64_t{1} << 53;

// What makes a checkpoint's state one that no run leaves, beyond what the
// search itself refuses in a state it would go on from (StateFault).
enum class RunFault {
    None,
    NotKnightMove,    // a square of the path is not a knight's move from the one before it
    Destination,      // a square of the path does not name the next one as its destination
    EndedOffTarget,   // marked as ended, with the head's step not at the target
    EndedFirstSlot,   // marked as ended, with moves of the head already tried
    RunningAtTarget,  // not marked as ended, with the head's step at the target
    HighestStep,      // the highest step below the head's, or past what the target allows
    Counters,         // the counters do not agree with the path (more steps back than moves...)
    StartOutOfMoves,  // the start ran out of moves: no run to a target of 0 to 64 does
};

// What is wrong with the bytes of a checkpoint.
struct CheckpointError {
    enum class Kind {
        Empty,
        NotCheckpoint,       // the bytes do not start as a checkpoint
        Truncated,           // shorter than it says (size: the bytes there)
        Version,             // a version this program does not read (number)
        Damaged,             // the checksum does not match
        BadValue,            // a field out of its range (field names it, number or seconds)
        BadSquareField,      // a field of a square out of its range (field, square, value)
        LimitWithoutFlag,    // an attempt limit (number) stored without its flag
        TargetNotObjective,  // the target (number) is not what the text gives (value)
        TrailingBytes,       // bytes after the end (number: how many)
        TextNotUtf8,         // the "Objectif" text is not UTF-8
        TextTooLong,         // the "Objectif" text is longer than a checkpoint holds
        InconsistentState,   // no run leaves this state (run, else state, says why)
    };
    Kind kind = Kind::Empty;
    std::uint64_t number = 0;
    const char* field = "";
    int square = -1;
    std::int64_t value = 0;
    double seconds = 0;
    StateFault state = StateFault::None;
    RunFault run = RunFault::None;
};

// The checkpoint of a run that gave r, from its options and text.
Checkpoint checkpoint_of(const RunResult& r, bool detection, bool ordering, int start,
                         std::string_view objectif, std::optional<std::uint64_t> max_attempts,
                         double seconds);

// The bytes of a checkpoint; refused only for a text too long or not UTF-8.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> encode_checkpoint(const Checkpoint& c);

// Reads a checkpoint, checking every field and that its state is one a run
// leaves; anything after the checksum is refused as well.
Result<Checkpoint, CheckpointError> decode_checkpoint(std::span<const std::uint8_t> bytes);

// The board to go on from: the tables of the checkpoint's options and its
// squares' fields; and the search's input from there.
Module1 board_of(const Checkpoint& c);
SearchInput input_of(const Checkpoint& c);

}  // namespace pdc
