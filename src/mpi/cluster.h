// SPDX-License-Identifier: MIT
#pragma once
// Cluster: the ranks of an MPI job as this program uses them. Rank 0 runs the
// command (its options, its report, its files) and shares long runs out over
// every rank (MpiSearch); every other rank serves it: it works the subtrees
// rank 0 sends with its own threads, until rank 0 says the program ends.
// Only this folder includes MPI's header.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "mpi/heartbeat.h"
#include "mpi/job_runner.h"
#include "mpi/wire.h"

namespace pdc::mpi {

class Cluster {
public:
    // After MPI_Init: the ranks of MPI_COMM_WORLD.
    Cluster();
    int rank() const { return rank_; }
    int size() const { return size_; }

    // Sends or receives one struct as bytes.
    template <class T>
    void send(const T& value, int to, Tag tag) const {
        send_bytes(&value, sizeof value, to, tag);
    }
    template <class T>
    void receive(T& value, int from, Tag tag) const {
        receive_bytes(&value, sizeof value, from, tag);
    }
    // A message that has come and is not received yet: its source and tag.
    struct Waiting {
        int from = -1;
        Tag tag = kHello;
    };
    bool poll(Waiting& w) const;
    // Waits for the next message from rank `from` (any source when -1).
    Waiting wait(int from) const;

    // Every rank but 0: serves rank 0 with runner until it says the program
    // ends. Tells rank 0 its threads first.
    void serve(JobRunner& runner) const;
    // Rank 0: the threads of every other rank, as they tell them.
    std::vector<unsigned> threads_of_ranks() const;
    // Rank 0: tells every other rank that the program ends.
    void stop_serving() const;

    // The heartbeat that tells whether a rank is lost (none: none is).
    void watch(const Heartbeat* heartbeat) { heartbeat_ = heartbeat; }
    // True once a rank this one waits for stopped answering: a wait for it
    // would never end.
    bool lost() const;

private:
    void send_bytes(const void* data, std::size_t size, int to, Tag tag) const;
    void receive_bytes(void* data, std::size_t size, int from, Tag tag) const;

    int rank_ = 0;
    int size_ = 1;
    const Heartbeat* heartbeat_ = nullptr;
};

}  // namespace pdc::mpi
