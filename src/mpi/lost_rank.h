// SPDX-License-Identifier: MIT
#pragma once
// What a rank does once its heartbeat finds a peer lost: the job cannot go
// on, and a rank that waits for the lost one would wait for ever.
//
// Rank 0 stops its run as a stop signal does, so that the checkpoint and the
// report hold what the results merged in order reached, then says which rank
// stopped answering and how to go on, and ends the job with kExitRankLost.
// Should the run not end within kGrace of the loss (a call that waits for
// the lost rank), rank 0 says so and ends at once all the same. Any other
// rank, having lost rank 0, says so and ends: nothing it holds is kept.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "cli/messages/messages.h"
#include "mpi/heartbeat.h"

namespace pdc::mpi {

// The exit status of a job that lost a rank.
inline constexpr int kExitRankLost = 4;

class LostOnRankZero {
public:
    // checkpoint: the file the run keeps its state in, if any.
    LostOnRankZero(cli::Diagnostics said, std::optional<std::string> checkpoint);
    // Ends the process when a rank was lost (MPI could not be finalised).
    ~LostOnRankZero();
    LostOnRankZero(const LostOnRankZero&) = delete;
    LostOnRankZero& operator=(const LostOnRankZero&) = delete;

    // The heartbeat's handler, on its thread.
    void operator()(const Heartbeat::Loss& loss);
    bool lost() const;
    // After the run ended: says what was lost and ends the process.
    [[noreturn]] void end();

    static constexpr std::chrono::seconds kGrace{5};

private:
    std::string message() const;

    cli::Diagnostics said_;
    std::optional<std::string> checkpoint_;
    mutable std::mutex mutex_;
    std::condition_variable ended_;
    std::optional<Heartbeat::Loss> loss_;
    bool said_it_ = false;
    std::thread watchdog_;  // from the loss on: ends the job should the run not end
};

// A rank other than 0 whose heartbeat lost rank 0: says so and ends.
[[noreturn]] void leave_without_rank_zero(const cli::Diagnostics& said, int rank,
                                          const Heartbeat::Loss& loss);

// Ends the job with status, the streams flushed by the caller, without
// waiting for a rank that no longer answers.
[[noreturn]] void end_job(int status);
// How long MPI_Abort may take before the process leaves without it.
inline constexpr std::chrono::seconds kAbortGrace{2};

}  // namespace pdc::mpi
