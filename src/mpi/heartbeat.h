// SPDX-License-Identifier: MIT
#pragma once
// Heartbeat: the ranks of a job telling each other, several times a second,
// that they are still there, so that a rank whose host stopped answering (its
// link down, its processes stopped) ends the job instead of hanging it. It
// runs on a thread of its own and on a communicator of its own, so that a
// rank deep in a long subtree, or rank 0 between two runs, still beats, and
// no message of the search is ever taken for a beat.
//
// Rank 0 hears every other rank; every other rank hears rank 0. A peer not
// heard from for the timeout is lost: the handler given is called once, on
// the heartbeat's thread, and the peers go unwatched from then on.

#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

namespace pdc::mpi {

class Heartbeat {
public:
    // A rank that stopped answering: its number, its host, and the last time
    // it was heard from (wall clock).
    struct Loss {
        int rank = -1;
        std::string host;
        std::time_t since = 0;
        std::chrono::seconds timeout{0};
    };
    using OnLoss = std::function<void(const Loss&)>;

    // Collective: every rank of MPI_COMM_WORLD makes one, after MPI is
    // started with threads that may each call it (MPI_THREAD_MULTIPLE).
    Heartbeat(std::chrono::seconds timeout, OnLoss on_loss);
    // Beats no more; a send to a peer that does not take it is left.
    ~Heartbeat();
    Heartbeat(const Heartbeat&) = delete;
    Heartbeat& operator=(const Heartbeat&) = delete;

    // True once a peer is lost.
    bool lost() const;
    // The host a rank runs on, as MPI names it.
    std::string host(int rank) const;

    // How often a beat goes out to each peer.
    static constexpr std::chrono::milliseconds kPeriod{200};

private:
    struct State;
    std::unique_ptr<State> state_;
};

// "rank 2 (host b) has not answered since 05:31:02, 30 s ago": the words
// every rank uses for a lost one.
std::string lost_rank_message(const Heartbeat::Loss& loss);

}  // namespace pdc::mpi
