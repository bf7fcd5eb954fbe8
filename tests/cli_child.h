// SPDX-License-Identifier: MIT
#pragma once
// The built parcours-cli started in the background, for the tests that need
// a real process: real signals, a real terminal, a real kill, a real pipe.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <fstream>
#include <initializer_list>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace cli_test {

struct ChildSetup {
    // Standard error on a pseudo-terminal (else a pipe), which is then the
    // child's controlling terminal, so that a resize sends it SIGWINCH.
    bool error_on_terminal = false;
    unsigned short columns = 0;  // the terminal's width; 0: not set
    // Signals the child starts with ignored, as a shell starts a background
    // job with SIGINT ignored.
    std::vector<int> ignored;
    // "NAME=value" entries that the child's environment takes in place of
    // the test's own (LC_ALL=C for words and figures the test can read).
    std::vector<std::string> environment;
    // Standard output a pipe that nobody reads: its reading end is closed
    // before the child starts, so that every write to it meets a closed pipe.
    bool output_unread = false;
};

// Standard output to a pipe, standard error to a pipe or a pseudo-terminal,
// standard input empty.
class Child {
public:
    Child(const std::vector<std::string>& args, bool error_on_terminal)
        : Child(args, terminal_setup(error_on_terminal)) {}
    Child(const std::vector<std::string>& args, const ChildSetup& setup) {
        int out[2] = {-1, -1};
        int err[2] = {-1, -1};
        std::string terminal;
        if (pipe(out) != 0) return;
        if (setup.error_on_terminal) {
            err[0] = posix_openpt(O_RDWR | O_NOCTTY);
            if (err[0] < 0 || grantpt(err[0]) != 0 || unlockpt(err[0]) != 0) return;
            terminal = ptsname(err[0]);
            if (setup.columns != 0) resize(err[0], setup.columns);
        } else if (pipe(err) != 0) {
            return;
        }
        std::vector<std::string> words = {PARCOURS_CLI_PATH};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        std::vector<std::string> environment = setup.environment;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            const std::string name = entry.substr(0, entry.find('=') + 1);
            bool replaced = false;
            for (const std::string& given : setup.environment)
                replaced = replaced || given.rfind(name, 0) == 0;
            if (!replaced) environment.push_back(entry);
        }
        std::vector<char*> envp;
        for (std::string& e : environment) envp.push_back(e.data());
        envp.push_back(nullptr);
        if (setup.output_unread) {
            close(out[0]);
            out[0] = -1;
        }
        pid_ = fork();
        if (pid_ == 0) {
            // Only calls that are safe after a fork, up to the exec. A new
            // session, whose first terminal opened becomes its own.
            if (setup.error_on_terminal) setsid();
            for (const int sig : setup.ignored) ::signal(sig, SIG_IGN);
            const int in = open("/dev/null", O_RDONLY);
            const int error = setup.error_on_terminal ? open(terminal.c_str(), O_RDWR) : err[1];
            if (in < 0 || error < 0 || dup2(in, 0) < 0 || dup2(out[1], 1) < 0 || dup2(error, 2) < 0)
                _exit(127);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        close(out[1]);
        if (err[1] >= 0) close(err[1]);
        out_ = out[0];
        err_ = err[0];
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() {
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        for (const int fd : {out_, err_})
            if (fd >= 0) close(fd);
    }

    bool started() const { return pid_ > 0 && err_ >= 0; }
    void signal(int sig) const { kill(pid_, sig); }
    // Resizes the terminal of standard error (the kernel tells the child).
    void resize(unsigned short columns) const { resize(err_, columns); }
    // Whether the child is still running.
    bool running() {
        if (reaped_) return false;
        if (waitpid(pid_, &raw_, WNOHANG) == 0) return true;
        reaped_ = true;
        return false;
    }

    // Waits until the child has its own handler for sig (SigCgt in /proc),
    // so that a signal sent then meets the command and not the default
    // action of a process still starting; false once the time is out.
    bool wait_until_catching(int sig, std::chrono::seconds limit) const {
        const auto until = std::chrono::steady_clock::now() + limit;
        const std::string status = "/proc/" + std::to_string(pid_) + "/status";
        while (std::chrono::steady_clock::now() < until) {
            std::ifstream in(status);
            for (std::string line; std::getline(in, line);) {
                if (line.rfind("SigCgt:", 0) != 0) continue;
                const unsigned long long caught = std::stoull(line.substr(7), nullptr, 16);
                if ((caught >> (sig - 1)) & 1) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // Reads standard error until it holds text (true) or the time is out.
    bool wait_for_error(const std::string& text, std::chrono::seconds limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (err_text_.find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > until || !read_some(err_, err_text_, 100))
                return false;
        }
        return true;
    }
    // Reads standard error for a while.
    void read_error_for(std::chrono::milliseconds time) {
        const auto until = std::chrono::steady_clock::now() + time;
        while (std::chrono::steady_clock::now() < until && read_some(err_, err_text_, 10)) {
        }
    }
    // Waits for the end (killing the child after the limit) and reads all it
    // wrote; the exit status, or -1 when it did not exit by itself.
    int finish(std::chrono::seconds limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (running()) {
            if (std::chrono::steady_clock::now() > until) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &raw_, 0);
                reaped_ = true;
                break;
            }
            read_some(err_, err_text_, 20);
            // A child that writes more than a pipe holds waits for it.
            if (out_ >= 0) read_some(out_, out_text_, 0);
        }
        // What is left in the pipes, up to their ends.
        for (const auto& [fd, text] :
             {std::pair<int, std::string*>{out_, &out_text_}, {err_, &err_text_}})
            while (fd >= 0 && read_some(fd, *text, 100) &&
                   std::chrono::steady_clock::now() < until) {
            }
        return WIFEXITED(raw_) ? WEXITSTATUS(raw_) : -1;
    }
    // The signal that ended the child (after finish), 0 if it exited.
    int ended_by() const { return WIFSIGNALED(raw_) ? WTERMSIG(raw_) : 0; }
    const std::string& out() const { return out_text_; }
    const std::string& err() const { return err_text_; }

private:
    static ChildSetup terminal_setup(bool error_on_terminal) {
        ChildSetup setup;
        setup.error_on_terminal = error_on_terminal;
        return setup;
    }
    static void resize(int terminal, unsigned short columns) {
        winsize size{};
        size.ws_row = 24;
        size.ws_col = columns;
        ioctl(terminal, TIOCSWINSZ, &size);
    }
    // Appends what fd holds within ms milliseconds; false once it is at its end.
    static bool read_some(int fd, std::string& to, int ms) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, ms) <= 0) return true;  // nothing yet
        std::array<char, 4096> buf{};
        const ssize_t got = read(fd, buf.data(), buf.size());
        if (got <= 0) return false;  // a terminal whose other side closed says EIO
        to.append(buf.data(), static_cast<std::size_t>(got));
        return true;
    }

    pid_t pid_ = -1;
    int out_ = -1;
    int err_ = -1;
    int raw_ = 0;
    bool reaped_ = false;
    std::string out_text_, err_text_;
};

// A plain run from h8 to 64: it goes on for minutes.
inline const std::vector<std::string> kLongRun = {"--start",     "h8",  "--target",   "64",
                                                  "--detection", "off", "--ordering", "off"};

inline std::vector<std::string> long_run(std::initializer_list<std::string> extra) {
    std::vector<std::string> args = kLongRun;
    args.insert(args.end(), extra);
    return args;
}

}  // namespace cli_test
