// SPDX-License-Identifier: MIT
#include "mpi/cluster.h"

#include <mpi.h>

#include <algorithm>
#include <climits>
#include <deque>
#include <memory>
#include <stdexcept>

namespace pdc::mpi {

// Carries structs as raw bytes over MPI_COMM_WORLD and runs the loop in which a rank serves rank
// 0. serve() tells the thread count, then hands over to Server, which takes in waiting messages
// before each subtree and again while one is being worked. Messages taken in midway change only
// the queue and the flags; the loop acts on an end or a stop once the subtree has returned.
Cluster::Cluster() {
    MPI_Comm_rank(MPI_COMM_WORLD, &rank_);
    MPI_Comm_size(MPI_COMM_WORLD, &size_);
}

void Cluster::send_bytes(const void* data, std::size_t size, int to, Tag tag) const {
    // MPI counts are int, so a larger size would be mangled by the cast below.
    if (size > INT_MAX) throw std::length_error("MPI message too long");
    MPI_Send(data, static_cast<int>(size), MPI_BYTE, to, tag, MPI_COMM_WORLD);
}

void Cluster::receive_bytes(void* data, std::size_t size, int from, Tag tag) const {
    if (size > INT_MAX) throw std::length_error("MPI message too long");
    MPI_Recv(data, static_cast<int>(size), MPI_BYTE, from, tag, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
}

// Returns at once; w is left untouched when nothing has come. The message found stays pending
// until it is received.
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

std::vector<unsigned> Cluster::threads_of_ranks() const {
    std::vector<unsigned> threads(static_cast<std::size_t>(size_), 0);
    // Blocks until each rank's kHello has come, in rank order. Entry 0 stays 0, so a sum over the
    // result leaves out rank 0's own threads.
    for (int r = 1; r < size_; ++r) receive(threads[static_cast<std::size_t>(r)], r, kHello);
    return threads;
}

void Cluster::stop_serving() const {
    // The payload must have the size that take() receives for kStop, one int.
    const int nothing = 0;
    for (int r = 1; r < size_; ++r) send(nothing, r, kStop);
}

namespace {

// A rank's side of the job: the subtrees rank 0 sends, queued in the order
// they came and worked one at a time, and what rank 0 says of the run.
class Server {
public:
    Server(const Cluster& cluster, JobRunner& runner) : cluster_(cluster), runner_(runner) {}

    void serve() {
        for (;;) {
            // Blocks only when there is nothing left to do. Waiting with an end or a stop pending
            // could last for ever, as rank 0 may have nothing more to send.
            if (queue_.empty() && !ending_ && !stopping_) take(cluster_.wait(0));
            take_all_waiting();
            // Before the stop is looked at: if both came together, rank 0 still gets its kDone.
            if (ending_) end_run();
            if (stopping_) return;
            if (!queue_.empty()) work_next();
        }
    }

private:
    // A subtree not worked: rank 0 waits for an answer to every one.
    void refuse(const JobMessage& job) const {
        // Echoes the job's run, seq and pause_at, with worked at 0 to tell it from a real result.
        ResultMessage none;
        none.run = job.run;
        none.seq = job.seq;
        none.pause_at = job.pause_at;
        none.worked = 0;
        cluster_.send(none, 0, kResult);
    }

    // Receives the message w says has come, and takes it in.
    void take(const Cluster::Waiting& w) {
        switch (w.tag) {
            case kBegin:
                begin();
                break;
            case kJob: {
                JobMessage job;
                cluster_.receive(job, 0, kJob);
                if (in_run_ && !ending_ && job.run == run_)
                    queue_.push_back(job);
                else
                    refuse(job);
                break;
            }
            case kCancel: {
                CancelMessage c;
                cluster_.receive(c, 0, kCancel);
                // The bound only goes down within a run: a cancel from 7 followed by one from 9
                // keeps 7, and jobs 7 and up are refused.
                if (c.run == run_) cancel_from_ = std::min(cancel_from_, c.from);
                break;
            }
            case kEnd: {
                std::uint64_t which = 0;
                cluster_.receive(which, 0, kEnd);
                if (in_run_ && which == run_) ending_ = true;
                break;
            }
            case kStop: {
                int nothing = 0;
                cluster_.receive(nothing, 0, kStop);
                stopping_ = true;
                break;
            }
            default:
                throw std::runtime_error("parcours-mpi: a message this rank does not serve");
        }
    }

    void take_all_waiting() {
        Cluster::Waiting w;
        while (cluster_.poll(w)) take(w);
    }

    void begin() {
        auto params = std::make_unique<RunParams>();
        cluster_.receive(*params, 0, kBegin);
        runner_.begin(*params);
        run_ = params->run;
        in_run_ = true;
        // A bound left from the run before would refuse this run's jobs.
        cancel_from_ = subtree::kNever;
    }

    // Rank 0 said the run is over: nothing of it is left once kDone goes.
    void end_run() {
        // Refusals go before kDone; MPI keeps the order of messages between two ranks on one
        // communicator, so rank 0 meets them first.
        for (const JobMessage& job : queue_) refuse(job);
        queue_.clear();
        cluster_.send(run_, 0, kDone);
        in_run_ = false;
        ending_ = false;
    }

    void work_next() {
        // Copied, since pop_front destroys the queued element.
        const JobMessage job = queue_.front();
        queue_.pop_front();
        if (job.seq >= cancel_from_) {
            refuse(job);
            return;
        }
        // Called from inside the runner's work: it may append to queue_ or set the flags, but
        // end_run() waits for the loop, so this job's answer precedes kDone.
        const std::function<bool()> needed = [&] {
            take_all_waiting();
            return !stopping_ && !ending_ && job.seq < cancel_from_;
        };
        // A cancelled job may leave *result_ partly filled, so refuse() sends a fresh message
        // instead.
        if (runner_.work(job, needed, *result_))
            cluster_.send(*result_, 0, kResult);
        else
            refuse(job);
    }

    const Cluster& cluster_;
    JobRunner& runner_;
    std::deque<JobMessage> queue_;
    std::uint64_t run_ = 0;
    bool in_run_ = false;
    bool ending_ = false;  // rank 0 said the run is over
    bool stopping_ = false;
    std::uint64_t cancel_from_ = subtree::kNever;
    std::unique_ptr<ResultMessage> result_ = std::make_unique<ResultMessage>();
};

}  // namespace

void Cluster::serve(JobRunner& runner) const {
    const unsigned threads = runner.threads();
    send(threads, 0, kHello);
    Server(*this, runner).serve();
}

bool Cluster::lost() const {
    return heartbeat_ != nullptr && heartbeat_->lost();
}

}  // namespace pdc::mpi
