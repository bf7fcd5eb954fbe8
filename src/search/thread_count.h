// SPDX-License-Identifier: MIT
#pragma once
// How many threads a long search starts: as many as the processors this
// process may run on, from its CPU affinity mask, lowered to its cgroup's CPU
// quota (cgroup v2 cpu.max, or v1 cpu.cfs_quota_us / cpu.cfs_period_us), and
// replaced by the PARCOURS_THREADS environment variable when that holds a
// whole number from 1 to kMaxThreads. The window and the companion command
// both start default_search_threads(); whatever chooses the count (the
// default, the variable, the command's --threads), it lies in 1 to
// kMaxThreads.
//
// The rule is kept apart from the reading of the system, so that it can be
// tried on any mask, quota or cgroup tree.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pdc {

unsigned default_search_threads();

namespace thread_count {

// The one limit on the threads of a search, however they are chosen.
inline constexpr unsigned kMaxThreads = 1024;

// The whole text of a file; none when it cannot be read.
using ReadFile = std::function<std::optional<std::string>(const std::string& path)>;

// The processors of a cgroup v2 cpu.max text ("150000 100000": 1.5); none for
// "max" (no quota) or a text that is not a quota.
std::optional<double> quota_of_cpu_max(std::string_view text);
// The same from the texts of cgroup v1 cpu.cfs_quota_us and cpu.cfs_period_us
// (a quota of -1: none).
std::optional<double> quota_of_cfs(std::string_view quota, std::string_view period);
// The lowest quota on the way from this process's cgroups (as listed in the
// text of /proc/self/cgroup) up to the roots of both hierarchies; files are
// read through read.
std::optional<double> cgroup_quota(const ReadFile& read);
// The value of PARCOURS_THREADS (null: not set); none unless it is a whole
// number from 1 to kMaxThreads.
std::optional<unsigned> threads_from_env(const char* text);

// The rule: the override if any, else the processors allowed (at least one),
// no more than the quota rounded up; never more than kMaxThreads.
unsigned choose(unsigned cpus_allowed, std::optional<double> quota,
                std::optional<unsigned> override);

// The processors in this process's affinity mask; the processors the system
// reports when the mask cannot be read.
unsigned affinity_cpus();

}  // namespace thread_count
}  // namespace pdc
