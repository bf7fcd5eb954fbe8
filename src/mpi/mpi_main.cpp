// SPDX-License-Identifier: MIT
// parcours-mpi: the companion command with its long runs shared out over the
// ranks of an MPI job. Rank 0 is the command (its options, its report, its
// files, its exit status); every other rank serves it with its own threads
// until it is done. Started by mpirun, on one machine or several.

#include <mpi.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/options/cli_options.h"
#include "cli/process/start_up.h"
#include "cli/run/cli_run.h"
#include "mpi/binding.h"
#include "mpi/cluster.h"
#include "mpi/heartbeat.h"
#include "mpi/job_runner.h"
#include "mpi/launcher_terminal.h"
#include "mpi/lost_rank.h"
#include "mpi/mpi_search.h"
#include "search/thread_count.h"
#include "search/thread_pool.h"

int main(int argc, char** argv) {
    // Before MPI opens anything: a closed standard stream keeps its number.
    pdc::cli::StartUp start(pdc::cli::Program::Mpi);
    const bool launched =
        pdc::mpi::started_by_launcher([](const char* name) { return std::getenv(name); });
    int provided = 0;
    MPI_Init_thread(&argc, &argv, MPI_THREAD_MULTIPLE, &provided);
    if (provided < MPI_THREAD_MULTIPLE) {
        start.diagnostics().say("the MPI library does not allow threads");
        MPI_Abort(MPI_COMM_WORLD, 1);
    }
    pdc::mpi::widen_default_binding([](const char* name) { return std::getenv(name); });
    int status = 0;
    {
        pdc::mpi::Cluster cluster;
        const std::vector<std::string> args(argv + 1, argv + argc);
        // Every rank reads the options for its threads; rank 0 alone answers
        // a bad one.
        const auto options = pdc::cli::parse(args, pdc::cli::Program::Mpi);
        const unsigned asked = options && options->threads ? *options->threads : 0;
        const unsigned threads = asked != 0 ? asked : pdc::default_search_threads();
        if (const auto fewer = pdc::mpi::fewer_processors_message(
                cluster.rank(), threads, pdc::thread_count::affinity_cpus()))
            start.diagnostics().say(*fewer);
        const std::chrono::seconds timeout(options && options->rank_timeout
                                               ? *options->rank_timeout
                                               : pdc::cli::kDefaultRankTimeout);
        if (cluster.rank() != 0) {
            // A signal to the job is rank 0's to answer: it stops the run and
            // tells this rank when to leave.
            std::signal(SIGINT, SIG_IGN);
            std::signal(SIGTERM, SIG_IGN);
            std::signal(SIGHUP, SIG_IGN);
            const pdc::cli::Diagnostics said = start.diagnostics();
            const pdc::mpi::Heartbeat heartbeat(timeout, [&](const pdc::mpi::Heartbeat::Loss& l) {
                pdc::mpi::leave_without_rank_zero(said, cluster.rank(), l);
            });
            pdc::mpi::JobRunner runner(pdc::make_thread_pool(threads));
            cluster.serve(runner);
        } else {
            std::optional<std::string> checkpoint;
            if (options) checkpoint = options->checkpoint ? options->checkpoint : options->resume;
            pdc::mpi::LostOnRankZero lost(start.diagnostics(), checkpoint);
            const pdc::mpi::Heartbeat heartbeat(
                timeout, [&](const pdc::mpi::Heartbeat::Loss& l) { lost(l); });
            cluster.watch(&heartbeat);
            const std::vector<unsigned> ranks =
                cluster.size() > 1 ? cluster.threads_of_ranks() : std::vector<unsigned>{};
            // Rank 0 is the command: mpirun passes a Ctrl-C on to it as
            // SIGTERM, which stops the run (report, checkpoint, files)
            // before mpirun's SIGKILL a few seconds later.
            pdc::cli::Console console = start.console();
            // Under mpirun standard error is the pipe mpirun forwards: the
            // progress line goes to mpirun's terminal, when it has one here.
            pdc::mpi::LauncherTerminal launcher(launched);
            if (!console.terminal && launcher.stream()) {
                console.terminal = true;
                console.terminal_fd = launcher.fd();
                console.terminal_stream = launcher.stream();
            }
            if (cluster.size() > 1) {
                console.shared_search = [&](unsigned wanted) {
                    return std::make_unique<pdc::mpi::MpiSearch>(
                        cluster, ranks,
                        pdc::make_thread_pool(wanted != 0 ? wanted
                                                          : pdc::default_search_threads()));
                };
            }
            status = pdc::cli::run(args, start.in(), start.out(), start.err(), console);
            if (lost.lost()) {
                start.flush();
                lost.end();
            }
            cluster.stop_serving();
        }
    }
    // What the run wrote goes out before MPI lets the process go.
    start.flush();
    MPI_Finalize();
    return status;
}
