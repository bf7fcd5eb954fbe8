// SPDX-License-Identifier: MIT
#include "mpi/cluster.h"

#include <mpi.h>

#include <algorithm>
#include <climits>
#include <deque>
#include <stdexcept>

namespace pdc::mpi {

Cluster::Cluster() {
    MPI_Comm_rank(MPI_COMM_WORLD, &rank_);
    MPI_Comm_size(MPI_COMM_WORLD, &size_);
}

// MPI counts are ints, so a size above INT_MAX is refused before the cast could change it.
void Cluster::send_bytes(const void* data, std::size_t size, int to, Tag tag) const {
    if (size > INT_MAX) throw std::length_error("MPI message too long");
    MPI_Send(data, static_cast<int>(size), MPI_BYTE, to, tag, MPI_COMM_WORLD);
}

void Cluster::receive_bytes(void* data, std::size_t size, int from, Tag tag) const {
    if (size > INT_MAX) throw std::length_error("MPI message too long");
    MPI_Recv(data, static_cast<int>(size), MPI_BYTE, from, tag, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
}

// MPI_Iprobe leaves the message in place: until the caller receives it, the next poll can report
// the same one. w is unchanged when nothing has come.
bool Cluster::poll(Waiting& w) const {
    int flag = 0;
    MPI_Status status;
    MPI_Iprobe(MPI_ANY_SOURCE, MPI_ANY_TAG, MPI_COMM_WORLD, &flag, &status);
    if (flag == 0) return false;
    w.from = status.MPI_SOURCE;
    w.tag = static_cast<Tag>(status.MPI_TAG);
    return true;
}

Cluster::Waiting Cluster::wait(int from) const {
    MPI_Status status;
    MPI_Probe(from < 0 ? MPI_ANY_SOURCE : from, MPI_ANY_TAG, MPI_COMM_WORLD, &status);
    return {status.MPI_SOURCE, static_cast<Tag>(status.MPI_TAG)};
}

// Each receive names its source, so the ranks may report in any order. Entry 0 stays 0 here;
// MpiSearch fills it with its local worker's count.
std::vector<unsigned> Cluster::threads_of_ranks() const {
    std::vector<unsigned> threads(static_cast<std::size_t>(size_), 0);
    for (int r = 1; r < size_; ++r) receive(threads[static_cast<std::size_t>(r)], r, kHello);
    return threads;
}

void Cluster::stop_serving() const {
    const int nothing = 0;
    for (int r = 1; r < size_; ++r) send(nothing, r, kStop);
}

// Messages are taken in both between jobs and, through needed, during one. Each job gets one
// kResult, worked or refused, because rank 0 counts a rank's room by its answers.
void Cluster::serve(JobRunner& runner) const {
    const unsigned threads = runner.threads();
    send(threads, 0, kHello);

    std::deque<JobMessage> queue;
    std::uint64_t run = 0;
    bool in_run = false;
    bool ending = false;  // rank 0 said the run is over
    bool stopping = false;
    std::uint64_t cancel_from = subtree::kNever;
    const auto refuse = [this](const JobMessage& job) {
        ResultMessage none;
        none.run = job.run;
        none.seq = job.seq;
        none.pause_at = job.pause_at;
        none.worked = 0;
        send(none, 0, kResult);
    };
    // Receives the message w says has come, and takes it in.
    const auto take = [&](const Waiting& w) {
        switch (w.tag) {
            case kBegin: {
                auto params = std::make_unique<RunParams>();
                receive(*params, 0, kBegin);
                // Never reached while a job is being worked: rank 0 begins a run only after every
                // rank's kDone for the one before.
                runner.begin(*params);
                run = params->run;
                in_run = true;
                // Sequence numbers start again at 0 in each run, so an old cancellation would
                // refuse new jobs.
                cancel_from = subtree::kNever;
                break;
            }
            case kJob: {
                JobMessage job;
                receive(job, 0, kJob);
                if (in_run && !ending && job.run == run)
                    queue.push_back(job);
                else
                    refuse(job);
                break;
            }
            case kCancel: {
                CancelMessage c;
                receive(c, 0, kCancel);
                // Keeps the lowest bound. If the limit falls in subtree 7, from is 8: jobs 8 and
                // up are refused, while 7 can still be worked again.
                if (c.run == run) cancel_from = std::min(cancel_from, c.from);
                break;
            }
            case kEnd: {
                std::uint64_t which = 0;
                receive(which, 0, kEnd);
                if (in_run && which == run) ending = true;
                break;
            }
            case kStop: {
                int nothing = 0;
                receive(nothing, 0, kStop);
                stopping = true;
                break;
            }
            default:
                throw std::runtime_error("parcours-mpi: a message this rank does not serve");
        }
    };
    const auto take_all_waiting = [&] {
        Waiting w;
        while (poll(w)) take(w);
    };

    auto result = std::make_unique<ResultMessage>();
    for (;;) {
        // Blocks only with nothing left to do. Waiting with ending set would hang both sides, as
        // rank 0 is itself waiting for kDone.
        if (queue.empty() && !ending && !stopping) take(wait(0));
        take_all_waiting();
        if (ending) {
            // The refusals go out before kDone, and MPI keeps their order, so no result of this
            // run arrives after it.
            for (const JobMessage& job : queue) refuse(job);
            queue.clear();
            send(run, 0, kDone);
            in_run = false;
            ending = false;
        }
        // Tested after ending, so a run that is over is still acknowledged before this rank
        // leaves.
        if (stopping) return;
        if (queue.empty()) continue;
        const JobMessage job = queue.front();
        queue.pop_front();
        if (job.seq >= cancel_from) {
            refuse(job);
            continue;
        }
        // Taking messages in here lets a cancel, end or stop cut short the subtree in progress;
        // new jobs just join the queue.
        const std::function<bool()> needed = [&] {
            take_all_waiting();
            return !stopping && !ending && job.seq < cancel_from;
        };
        if (runner.work(job, needed, *result))
            send(*result, 0, kResult);
        else
            refuse(job);
    }
}

}  // namespace pdc::mpi
