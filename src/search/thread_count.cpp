// SPDX-License-Identifier: MIT
#include "search/thread_count.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace pdc {

namespace thread_count {

namespace {

// Settles how many threads a search starts from three sources: the affinity mask, the cgroup CPU
// quotas and an environment variable. The parsers turn text into an optional value, and anything
// malformed becomes none, which lets the next source decide instead of failing. cgroup_quota
// gathers the quotas through a reader passed in, choose combines the three values without touching
// the system, and default_search_threads supplies the real reader and inputs.
std::string_view trimmed(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// A whole number written in full, nothing before or after it.
std::optional<std::int64_t> whole(std::string_view s) {
    s = trimmed(s);
    std::int64_t v = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars stops at the first character it cannot use, so the end check refuses "4x"; a
    // value too large for 64 bits comes back as an error.
    if (error != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
    return v;
}

std::optional<double> ratio(std::optional<std::int64_t> quota, std::optional<std::int64_t> period) {
    // A quota of -1 ends here as none, and a zero period never reaches the division.
    if (!quota || !period || *quota <= 0 || *period <= 0) return std::nullopt;
    return static_cast<double>(*quota) / static_cast<double>(*period);
}

// The folder of a cgroup under the mount point of its hierarchy, then each of
// its parents up to the mount point: a parent's quota holds for its children.
std::vector<std::string> up_from(const std::string& mount, std::string_view path) {
    std::vector<std::string> dirs;
    path = trimmed(path);
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    // For "/a/b" this gives mount/a/b, mount/a, then the mount itself. The root path "/" has been
    // stripped to nothing, so it gives the mount alone.
    for (;;) {
        dirs.push_back(mount + std::string(path));
        if (path.empty()) return dirs;
        const std::size_t slash = path.rfind('/');
        path = path.substr(0, slash == std::string_view::npos ? 0 : slash);
    }
}

// Compares whole names between commas: "cpuacct,cpu" matches at its second name, while "cpuset"
// does not match.
bool lists_cpu(std::string_view controllers) {
    while (!controllers.empty()) {
        const std::size_t comma = controllers.find(',');
        if (controllers.substr(0, comma) == "cpu") return true;
        if (comma == std::string_view::npos) break;
        controllers.remove_prefix(comma + 1);
    }
    return false;
}

}  // namespace

std::optional<double> quota_of_cpu_max(std::string_view text) {
    text = trimmed(text);
    const std::size_t space = text.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    // In "max 100000" the first part is not a number, so the ratio is none.
    return ratio(whole(text.substr(0, space)), whole(text.substr(space + 1)));
}

std::optional<double> quota_of_cfs(std::string_view quota, std::string_view period) {
    return ratio(whole(quota), whole(period));
}

std::optional<double> cgroup_quota(const ReadFile& read) {
    const std::optional<std::string> self = read("/proc/self/cgroup");
    if (!self) return std::nullopt;
    std::optional<double> lowest;
    // A process is held by the tightest quota above it, so the lowest one wins; none leaves the
    // value as it was.
    const auto keep = [&lowest](std::optional<double> q) {
        if (q && (!lowest || *q < *lowest)) lowest = q;
    };
    std::istringstream lines(*self);
    for (std::string line; std::getline(lines, line);) {
        // hierarchy-id:controllers:path
        const std::size_t first = line.find(':');
        // Only the first two colons split the line, so a path that has colons of its own stays
        // whole.
        const std::size_t second =
            first == std::string::npos ? std::string::npos : line.find(':', first + 1);
        if (second == std::string::npos) continue;
        const std::string_view controllers =
            std::string_view(line).substr(first + 1, second - first - 1);
        const std::string_view path = std::string_view(line).substr(second + 1);
        // The v2 hierarchy is listed with no controllers, as in "0::/user.slice"; v1 lines name
        // theirs.
        if (controllers.empty()) {
            for (const std::string& dir : up_from("/sys/fs/cgroup", path))
                if (const auto text = read(dir + "/cpu.max")) keep(quota_of_cpu_max(*text));
        } else if (lists_cpu(controllers)) {
            // The v1 cpu hierarchy may be mounted under any of these names; files absent under one
            // simply read as none.
            for (const char* mount :
                 {"/sys/fs/cgroup/cpu", "/sys/fs/cgroup/cpu,cpuacct", "/sys/fs/cgroup/cpuacct,cpu"})
                for (const std::string& dir : up_from(mount, path)) {
                    const auto quota = read(dir + "/cpu.cfs_quota_us");
                    const auto period = read(dir + "/cpu.cfs_period_us");
                    if (quota && period) keep(quota_of_cfs(*quota, *period));
                }
        }
    }
    return lowest;
}

std::optional<unsigned> threads_from_env(const char* text) {
    if (text == nullptr) return std::nullopt;
    const std::optional<std::int64_t> v = whole(text);
    // Out of range counts as not set: 0 or 2000 gives none here, whereas choose clamps an override
    // it is handed.
    if (!v || *v < 1 || *v > kMaxThreads) return std::nullopt;
    return static_cast<unsigned>(*v);
}

unsigned choose(unsigned cpus_allowed, std::optional<double> quota,
                std::optional<unsigned> override) {
    // An override skips both other limits, so it may exceed the processors allowed.
    if (override) return std::clamp(*override, 1u, kMaxThreads);
    unsigned n = std::clamp(cpus_allowed, 1u, kMaxThreads);
    if (quota) {
        // A quota of 1.5 processors keeps two threads busy three quarters of
        // the time: no slower than one thread, and sometimes faster.
        const double up = std::ceil(*quota);
        // With 8 processors and a quota of 1.5, up is 2 and n becomes 2. Comparing as doubles
        // first means a huge quota is never cast to unsigned.
        if (up < n) n = up < 1 ? 1 : static_cast<unsigned>(up);
    }
    return n;
}

unsigned affinity_cpus() {
    // The mask may be wider than a cpu_set_t on machines with many processors.
    for (int cpus = CPU_SETSIZE; cpus <= (1 << 16); cpus *= 2) {
        cpu_set_t* set = CPU_ALLOC(cpus);
        if (set == nullptr) break;
        const std::size_t size = CPU_ALLOC_SIZE(cpus);
        CPU_ZERO_S(size, set);
        // The call fails with EINVAL when the mask is smaller than the kernel's, so the loop
        // doubles it, up to 65536 processors; other errors end the loop and fall back to the
        // reported count.
        const int got = sched_getaffinity(0, size, set);
        const int count = got == 0 ? CPU_COUNT_S(size, set) : 0;
        CPU_FREE(set);
        if (got == 0) return count > 0 ? static_cast<unsigned>(count) : 1u;
        if (errno != EINVAL) break;
    }
    const unsigned reported = std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 when the count is unknown.
    return reported == 0 ? 1 : reported;
}

}  // namespace thread_count

unsigned default_search_threads() {
    const auto read = [](const std::string& path) -> std::optional<std::string> {
        std::ifstream in(path);
        // A file that cannot be opened gives none, which cgroup_quota passes over.
        if (!in) return std::nullopt;
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    };
    return thread_count::choose(thread_count::affinity_cpus(), thread_count::cgroup_quota(read),
                                thread_count::threads_from_env(std::getenv("PARCOURS_THREADS")));
}

}  // namespace pdc
