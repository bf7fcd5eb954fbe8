// SPDX-License-Identifier: MIT
// parcours-mpi: the companion command with its long runs shared out over the
// ranks of an MPI job. Rank 0 is the command (its options, its report, its
// files, its exit status); every other rank serves it with its own threads
// until it is done. Started by mpirun, on one machine or several.

#include <mpi.h>
#include <unistd.h>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/messages/messages.h"
#include "cli/options/cli_options.h"
#include "cli/process/interrupt.h"
#include "cli/run/cli_run.h"
#include "mpi/cluster.h"
#include "mpi/job_runner.h"
#include "mpi/mpi_search.h"
#include "search/parallel_search.h"
#include "search/thread_count.h"

namespace {

// What shares a subtree out over this rank's threads.
std::unique_ptr<pdc::SharedSearch> threads_of_this_rank(unsigned threads) {
    if (threads <= 1) return nullptr;
    auto pool = std::make_unique<pdc::SearchPool>(threads - 1);
    if (pool->helpers() == 0) return nullptr;
    return pool;
}

}  // namespace

int main(int argc, char** argv) {
    int provided = 0;
    MPI_Init_thread(&argc, &argv, MPI_THREAD_FUNNELED, &provided);
    if (provided < MPI_THREAD_FUNNELED) {
        std::fputs("parcours-mpi: the MPI library does not allow threads\n", stderr);
        MPI_Abort(MPI_COMM_WORLD, 1);
    }
    int status = 0;
    {
        const pdc::mpi::Cluster cluster;
        std::setlocale(LC_CTYPE, "");
        std::setlocale(LC_MESSAGES, "");
        pdc::cli::bind_messages();
        pdc::cli::set_program_name("parcours-mpi");
        std::ios::sync_with_stdio(false);
        const std::vector<std::string> args(argv + 1, argv + argc);
        // Every rank reads the options for its threads; rank 0 alone answers
        // a bad one.
        const auto options = pdc::cli::parse(args);
        const unsigned asked = options && options->threads ? *options->threads : 0;
        const unsigned threads = asked != 0 ? asked : pdc::default_search_threads();
        if (cluster.rank() != 0) {
            // A signal to the job is rank 0's to answer: it stops the run and
            // tells this rank when to leave.
            std::signal(SIGINT, SIG_IGN);
            std::signal(SIGTERM, SIG_IGN);
            std::signal(SIGHUP, SIG_IGN);
            pdc::mpi::JobRunner runner(threads_of_this_rank(threads));
            cluster.serve(runner);
        } else {
            const std::vector<unsigned> ranks =
                cluster.size() > 1 ? cluster.threads_of_ranks() : std::vector<unsigned>{};
            // Rank 0 is the command: mpirun passes a Ctrl-C on to it as
            // SIGTERM, which stops the run (report, checkpoint, files)
            // before mpirun's SIGKILL a few seconds later.
            pdc::cli::ignore_write_signals();
            pdc::cli::Console console;
            console.terminal = isatty(STDERR_FILENO) == 1;
            console.terminal_fd = console.terminal ? STDERR_FILENO : -1;
            console.catch_signals = true;
            if (cluster.size() > 1) {
                console.shared_search = [&](unsigned wanted) {
                    return std::make_unique<pdc::mpi::MpiSearch>(
                        cluster, ranks,
                        threads_of_this_rank(wanted != 0 ? wanted : pdc::default_search_threads()));
                };
            }
            status = pdc::cli::run(args, std::cin, std::cout, std::cerr, console);
            cluster.stop_serving();
        }
    }
    MPI_Finalize();
    return status;
}
