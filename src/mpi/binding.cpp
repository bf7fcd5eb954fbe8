// SPDX-License-Identifier: MIT
#include "mpi/binding.h"

#include <sched.h>
#include <unistd.h>

#include <string_view>

#include "cli/messages/messages.h"

namespace pdc::mpi {

// Undoes a one-core binding that mpirun chose by default, and words the message for a rank with
// more threads than processors. The two functions share no state; the first changes the calling
// thread's affinity mask, which threads created afterwards inherit.
void widen_default_binding(const std::function<const char*(const char*)>& getenv) {
    const char* bound = getenv("OMPI_MCA_orte_bound_at_launch");
    if (bound == nullptr || std::string_view(bound) != "1") return;
    if (getenv("OMPI_MCA_hwloc_base_binding_policy") != nullptr) return;  // asked for
    cpu_set_t own;
    cpu_set_t launcher;
    CPU_ZERO(&own);
    CPU_ZERO(&launcher);
    // A mask of two or more processors is left as it is.
    if (sched_getaffinity(0, sizeof own, &own) != 0 || CPU_COUNT(&own) != 1) return;
    if (sched_getaffinity(getppid(), sizeof launcher, &launcher) != 0) return;
    // A launcher held to one processor has nothing wider to give.
    if (CPU_COUNT(&launcher) > 1) sched_setaffinity(0, sizeof launcher, &launcher);
}

std::optional<std::string> fewer_processors_message(int rank, unsigned threads,
                                                    unsigned processors) {
    // 4 threads on 4 processors give no message; 5 on 4 do.
    if (threads <= processors) return std::nullopt;
    return cli::format(cli::trn("rank %1$s may run on %2$s processor, fewer than its %3$s "
                                "threads: see mpirun's --bind-to and --map-by",
                                "rank %1$s may run on %2$s processors, fewer than its %3$s "
                                "threads: see mpirun's --bind-to and --map-by",
                                processors),
                       {std::to_string(rank), std::to_string(processors), std::to_string(threads)});
}

}  // namespace pdc::mpi
