// SPDX-License-Identifier: MIT
#include "tourfile/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string_view>

namespace pdc {

namespace {

// Closes a descriptor on every way out.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    // Closes now and tells whether the close went well (errno set if not).
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

std::string parent_of(const std::string& name) {
    const auto slash = name.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return name.substr(0, slash);
}

bool is_digit_of(char c, bool hex) {
    return (c >= '0' && c <= '9') || (hex && c >= 'a' && c <= 'f');
}

// A name for the temporary file that no other save is using: process id, a
// clock reading and a counter. The counter is shared by every form of the
// process, which may save from more than one thread.
std::string unique_suffix() {
    static std::atomic<unsigned> counter{0};
    const auto ticks = static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    char buf[64];
    std::snprintf(buf, sizeof buf, ".tmp.%ld.%llx.%u", static_cast<long>(::getpid()), ticks,
                  counter.fetch_add(1, std::memory_order_relaxed) + 1);
    return buf;
}

// Creates the temporary file beside target, with the permissions a new file
// gets (0666 less the umask). Falls back to a short name in the same folder
// when the target's name is too long to take a suffix.
int create_temporary(const std::string& target, std::string& temp_name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp_name = target + unique_suffix();
        int fd = ::open(temp_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == ENAMETOOLONG) {
            temp_name = parent_of(target) + "/.pcv" + unique_suffix();
            fd = ::open(temp_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        }
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Whether text is the suffix unique_suffix() makes, without its ".tmp."; the
// process id it names, or 0.
long suffix_pid(std::string_view text) {
    const auto digits = [&text](bool hex) {
        std::size_t n = 0;
        while (n < text.size() && (is_digit_of(text[n], hex))) ++n;
        const std::string_view got = text.substr(0, n);
        text.remove_prefix(n);
        return got;
    };
    const std::string_view pid = digits(false);
    if (pid.empty() || pid.size() > 9 || text.empty() || text[0] != '.') return 0;
    text.remove_prefix(1);
    if (digits(true).empty() || text.empty() || text[0] != '.') return 0;
    text.remove_prefix(1);
    if (digits(false).empty() || !text.empty()) return 0;
    return std::strtol(std::string(pid).c_str(), nullptr, 10);
}

// Removes what saves of target left when their process was killed before
// the rename: the temporary files beside it, named as unique_suffix() names
// them, whose process no longer exists and which nothing has touched for a
// while. Best effort: whatever cannot be read or removed is left.
void remove_stale_temporaries(const std::string& target) {
    const std::string folder = parent_of(target);
    const auto slash = target.find_last_of('/');
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    const auto close_dir = [](DIR* d) { ::closedir(d); };
    std::unique_ptr<DIR, decltype(close_dir)> dir(::opendir(folder.c_str()), close_dir);
    if (!dir) return;
    const std::time_t now = std::time(nullptr);
    while (const dirent* entry = ::readdir(dir.get())) {
        std::string_view name = entry->d_name;
        bool ours = false;
        for (const std::string& stem : {base + ".tmp.", std::string(".pcv.tmp.")}) {
            if (name.substr(0, stem.size()) == stem) {
                name.remove_prefix(stem.size());
                ours = true;
                break;
            }
        }
        const long pid = ours ? suffix_pid(name) : 0;
        // A process that exists, also one this process may not signal, keeps its file.
        if (pid <= 0 || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        struct stat st {};
        if (::fstatat(::dirfd(dir.get()), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(st.st_mode) || now - st.st_mtime < kStaleTemporarySeconds)
            continue;
        (void)::unlinkat(::dirfd(dir.get()), entry->d_name, 0);
    }
}

bool write_all(int fd, std::span<const std::uint8_t> bytes, WriteCall write) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The name a save really replaces: the file a symbolic link points to when it
// points to one, else the name itself (a dangling link is replaced).
std::string save_target(const std::string& name) {
    struct stat st {};
    if (::lstat(name.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return name;
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(name.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : name;
}

FileError not_regular(FileAction action, const std::string& name) {
    FileError e;
    e.action = action;
    e.path = name;
    e.fault = FileFault::NotRegular;
    return e;
}

// The new file takes the owner, the group and the permission bits of the
// one it replaces. Best effort: only root may give a file to another user
// (and a user only to a group of theirs), and a file that cannot take them
// still gets the new content, as the process's own new file. The bits come
// after the owner, whose change clears the set-user and set-group bits.
void keep_owner_and_mode(int fd, const struct stat& old) {
    struct stat now {};
    const bool owner_kept =
        ::fstat(fd, &now) == 0 && ((now.st_uid == old.st_uid && now.st_gid == old.st_gid) ||
                                   ::fchown(fd, old.st_uid, old.st_gid) == 0);
    (void)owner_kept;
    (void)::fchmod(fd, old.st_mode & 07777);
}

}  // namespace

Result<std::vector<std::uint8_t>, FileError> read_file_start(const std::string& name,
                                                             std::size_t max_bytes) {
    auto refused = [&name](int error) { return fail(system_error(FileAction::Read, name, error)); };
    // O_NONBLOCK: opening a named pipe must not wait for a writer.
    Fd fd(::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0) return refused(errno);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return refused(errno);
    if (S_ISDIR(st.st_mode)) return refused(EISDIR);
    if (!S_ISREG(st.st_mode)) return fail(not_regular(FileAction::Read, name));
    // The reported size only sizes the first read: a file may report 0 and
    // hold bytes (/proc), or grow or shrink meanwhile.
    constexpr std::size_t kChunk = std::size_t{64} << 10;
    const auto reported = static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 0);
    std::vector<std::uint8_t> bytes;
    std::size_t got = 0;
    for (;;) {
        if (got == bytes.size()) {
            if (got >= max_bytes) break;
            const std::size_t want = got == 0 && reported > 0 ? reported + 1 : got + kChunk;
            bytes.resize(want < max_bytes ? want : max_bytes);
        }
        const ssize_t n = ::read(fd.get(), bytes.data() + got, bytes.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return refused(errno);
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return bytes;
}

Result<void, FileError> replace_file(const std::string& name, std::span<const std::uint8_t> bytes,
                                     const SaveCalls& calls) {
    const std::string target = save_target(name);
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    auto refused = [&name, exists](int error) {
        FileError e = system_error(FileAction::Write, name, error);
        e.existing_kept = exists;
        return fail(std::move(e));
    };
    // Nothing was there to keep: a folder is not a file the save replaces.
    if (exists && S_ISDIR(old.st_mode)) return fail(system_error(FileAction::Write, name, EISDIR));
    // A device or a pipe is never replaced by a regular file.
    if (exists && !S_ISREG(old.st_mode)) return fail(not_regular(FileAction::Write, name));
    if (exists && ::access(target.c_str(), W_OK) != 0) return refused(errno);

    remove_stale_temporaries(target);
    std::string temp_name;
    Fd fd(create_temporary(target, temp_name));
    if (fd.get() < 0) return refused(errno);
    auto give_up = [&](int error) {
        ::unlink(temp_name.c_str());
        return refused(error);
    };
    if (!write_all(fd.get(), bytes, calls.write)) return give_up(errno);
    if (exists) keep_owner_and_mode(fd.get(), old);
    if (calls.fsync(fd.get()) != 0) return give_up(errno);
    if (!fd.close()) return give_up(errno);
    if (calls.rename(temp_name.c_str(), target.c_str()) != 0) return give_up(errno);
    // Makes the rename itself durable; the content is already in place, so a
    // failure here is not reported.
    Fd folder(::open(parent_of(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0) (void)calls.fsync(folder.get());
    return {};
}

}  // namespace pdc
