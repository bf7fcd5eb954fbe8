// SPDX-License-Identifier: MIT
#include "mpi/launcher_terminal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <memory>
#include <string>

namespace pdc::mpi {

namespace {

// What the link at path names ("pipe:[1234]", "/dev/pts/3"); empty when it
// cannot be read.
std::string link_target(const std::string& path) {
    std::array<char, 256> name{};
    const ssize_t n = ::readlink(path.c_str(), name.data(), name.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= name.size()) return {};
    return {name.data(), static_cast<std::size_t>(n)};
}

// Whether one of the descriptors listed in fds (a /proc/PID/fd) is target.
bool holds(const std::string& fds, const std::string& target) {
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(fds.c_str()), ::closedir);
    if (!dir) return false;
    while (const dirent* entry = ::readdir(dir.get())) {
        if (entry->d_name[0] == '.') continue;
        if (link_target(fds + '/' + entry->d_name) == target) return true;
    }
    return false;
}

// The parent's standard error opened for writing, when it is a terminal and
// standard error is a pipe the parent holds; -1 otherwise.
int open_parent_terminal() {
    const std::string pipe = link_target("/proc/self/fd/2");
    if (pipe.rfind("pipe:", 0) != 0) return -1;
    const std::string parent = "/proc/" + std::to_string(::getppid());
    if (!holds(parent + "/fd", pipe)) return -1;
    // A device only: opening a FIFO for writing would wait for a reader.
    const std::string err = parent + "/fd/2";
    struct stat st {};
    if (::stat(err.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) return -1;
    // Without waiting for a carrier, then blocking as standard error does.
    const int fd = ::open(err.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return -1;
    const int flags = ::fcntl(fd, F_GETFL);
    if (::isatty(fd) != 1 || flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

bool started_by_launcher(const std::function<const char*(const char*)>& env) {
    for (const char* name : {"OMPI_COMM_WORLD_RANK", "PMIX_RANK", "PMI_RANK"})
        if (env(name) != nullptr) return true;
    return false;
}

LauncherTerminal::LauncherTerminal(bool launched) : fd_(launched ? open_parent_terminal() : -1) {
    if (fd_ < 0) return;
    buf_.emplace(fd_);
    out_.emplace(&*buf_);
}

LauncherTerminal::~LauncherTerminal() {
    out_.reset();
    buf_.reset();
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace pdc::mpi
