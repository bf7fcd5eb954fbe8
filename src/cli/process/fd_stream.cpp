// SPDX-License-Identifier: MIT
#include "cli/process/fd_stream.h"

#include <unistd.h>

#include <cerrno>

namespace pdc::cli {

namespace {
// Stream buffers over file descriptors that keep the errno of a failed system call, so that an
// error message can name the cause. Output gathers in a buffer and leaves through write_out(), and
// input refills through underflow(). The first error sticks: no further read or write is tried,
// and stream_error() hands it to callers that hold only the stream.
constexpr std::size_t kBufferBytes = std::size_t{64} << 10;
}  // namespace

FdOutBuf::FdOutBuf(int fd, int known_error) : fd_(fd), error_(known_error), buffer_(kBufferBytes) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
}

// A failure here reaches no one, so the stream must be flushed first where the outcome matters.
FdOutBuf::~FdOutBuf() {
    drain();
}

bool FdOutBuf::write_out(const char* data, std::size_t size) {
    while (size > 0 && error_ == 0) {
        const ssize_t n = ::write(fd_, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            error_ = errno;
            break;
        }
        // write() may take only part of the data, so the loop goes on from there.
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return error_ == 0;
}

bool FdOutBuf::drain() {
    const bool ok = write_out(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    // What could not be written is dropped: a stream that failed stays failed.
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return ok;
}

FdOutBuf::int_type FdOutBuf::overflow(int_type c) {
    if (!drain()) return traits_type::eof();
    // An eof argument asks only for the flush; not_eof() reports success without storing a
    // character.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

std::streamsize FdOutBuf::xsputn(const char* s, std::streamsize n) {
    const auto size = static_cast<std::size_t>(n);
    // A block that fits is only copied, so its failure may show at a later flush.
    if (size <= static_cast<std::size_t>(epptr() - pptr())) {
        traits_type::copy(pptr(), s, size);
        pbump(static_cast<int>(n));
        return n;
    }
    // Longer than the room left: what is buffered goes first, then this.
    if (!drain() || !write_out(s, size)) return 0;
    return n;
}

int FdOutBuf::sync() {
    return drain() ? 0 : -1;
}

FdInBuf::FdInBuf(int fd, int known_error) : fd_(fd), error_(known_error), buffer_(kBufferBytes) {
    setg(buffer_.data(), buffer_.data(), buffer_.data());
}

FdInBuf::int_type FdInBuf::underflow() {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    while (error_ == 0) {
        const ssize_t n = ::read(fd_, buffer_.data(), buffer_.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            error_ = errno;
            break;
        }
        // End of input leaves error_ at 0, which is how stream_error() tells it from a failed
        // read.
        if (n == 0) break;
        setg(buffer_.data(), buffer_.data(), buffer_.data() + n);
        return traits_type::to_int_type(*gptr());
    }
    return traits_type::eof();
}

int stream_error(const std::ios& stream) {
    if (const auto* out = dynamic_cast<const FdOutBuf*>(stream.rdbuf())) return out->error();
    if (const auto* in = dynamic_cast<const FdInBuf*>(stream.rdbuf())) return in->error();
    return 0;
}

}  // namespace pdc::cli
