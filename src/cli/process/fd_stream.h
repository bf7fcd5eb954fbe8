// SPDX-License-Identifier: MIT
#pragma once
// Stream buffers over a file descriptor that keep the errno of the read or
// write that failed. The standard streams keep no errno of their own (a
// failed write leaves only a bad bit, and errno may hold whatever came
// last), so the command's standard input, output and error are these, and a
// failure on them is told by its real cause.

#include <cstddef>
#include <ios>
#include <streambuf>
#include <vector>

namespace pdc::cli {

class FdOutBuf : public std::streambuf {
public:
    // known_error: the stream is known to be unusable from the start (a
    // standard stream that was closed): every write fails with it.
    explicit FdOutBuf(int fd, int known_error = 0);
    ~FdOutBuf() override;
    FdOutBuf(const FdOutBuf&) = delete;
    FdOutBuf& operator=(const FdOutBuf&) = delete;

    // The errno of the first write that failed; 0 while none has.
    int error() const { return error_; }

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

private:
    bool write_out(const char* data, std::size_t size);
    bool drain();

    int fd_;
    int error_;
    std::vector<char> buffer_;
};

class FdInBuf : public std::streambuf {
public:
    explicit FdInBuf(int fd, int known_error = 0);
    FdInBuf(const FdInBuf&) = delete;
    FdInBuf& operator=(const FdInBuf&) = delete;

    // The errno of the read that failed; 0 while none has.
    int error() const { return error_; }

protected:
    int_type underflow() override;

private:
    int fd_;
    int error_;
    std::vector<char> buffer_;
};

// The errno a stream's buffer kept when it is one of these, else 0 (a
// string stream, or a failure whose cause nothing recorded).
int stream_error(const std::ios& stream);

}  // namespace pdc::cli
