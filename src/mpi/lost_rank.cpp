// SPDX-License-Identifier: MIT
#include "mpi/lost_rank.h"

#include <mpi.h>
#include <unistd.h>

#include <thread>
#include <utility>

#include "cli/process/interrupt.h"
#include "tourfile/utf8.h"

namespace pdc::mpi {

LostOnRankZero::LostOnRankZero(cli::Diagnostics said, std::optional<std::string> checkpoint)
    : said_(said), checkpoint_(std::move(checkpoint)) {}

LostOnRankZero::~LostOnRankZero() {
    // A rank lost after the run: MPI cannot be finalised without it.
    if (lost()) end();
}

void LostOnRankZero::operator()(const Heartbeat::Loss& loss) {
    std::lock_guard lock(mutex_);
    if (loss_) return;
    loss_ = loss;
    // The run stops at its next time tick as on a stop signal, checkpoint
    // and report first, but told as what it is: end() says it last.
    cli::StopSignals::stop();
    // Waited for on a thread of its own, so that the heartbeat goes on
    // telling the other ranks that rank 0 is there while the run stops.
    watchdog_ = std::thread([this] {
        std::unique_lock wait(mutex_);
        if (ended_.wait_for(wait, kGrace, [this] { return said_it_; })) return;
        said_it_ = true;
        said_.say(message());
        said_.err.flush();
        end_job(kExitRankLost);
    });
}

bool LostOnRankZero::lost() const {
    std::lock_guard lock(mutex_);
    return loss_.has_value();
}

std::string LostOnRankZero::message() const {
    const std::string what = lost_rank_message(*loss_);
    if (!checkpoint_) return cli::format(cli::tr("%1$s: the job cannot go on"), {what});
    return cli::format(cli::tr("%1$s: the job cannot go on; go on with 'parcours-mpi --resume "
                               "%2$s' on the hosts that are left"),
                       {what, escaped_text(*checkpoint_)});
}

void LostOnRankZero::end() {
    {
        std::lock_guard lock(mutex_);
        if (!said_it_) {
            said_it_ = true;
            said_.say(message());
        }
    }
    ended_.notify_all();
    said_.err.flush();
    end_job(kExitRankLost);
}

void leave_without_rank_zero(const cli::Diagnostics& said, int rank, const Heartbeat::Loss& loss) {
    said.say(cli::format(cli::tr("%1$s: rank %2$s ends"),
                         {lost_rank_message(loss), std::to_string(rank)}));
    said.err.flush();
    end_job(kExitRankLost);
}

void end_job(int status) {
    // MPI_Abort ends every rank of the job, also the ones that stopped
    // answering; should it wait for a daemon that cannot be reached, the
    // process leaves on its own and mpirun ends the others.
    std::thread([status] {
        std::this_thread::sleep_for(kAbortGrace);
        _exit(status);
    }).detach();
    MPI_Abort(MPI_COMM_WORLD, status);
    _exit(status);
}

}  // namespace pdc::mpi
