// SPDX-License-Identifier: MIT
#pragma once
// Shared pieces of the tour-file tests: a scratch folder, whole-file reads
// and writes, and a tour file assembled byte by byte from the documented
// layout (independently of the writer under test).

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "tourfile/tour_error.h"
#include "tourfile/tour_file.h"
#include "ui/file_messages.h"
#include "wording/wording.h"

// Errors in test failures, in the window's words.
namespace pdc {
inline std::ostream& operator<<(std::ostream& out, const FormatError& e) {
    return out << wording::format_reason(e, wording::french());
}
inline std::ostream& operator<<(std::ostream& out, const FileError& e) {
    return out << file_error_box_text(e);
}
}  // namespace pdc

namespace tour_test {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// A fresh folder, removed with all it holds (permissions given back first).
class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "pcv-test-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        path_ = pattern;
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir() {
        std::error_code ec;
        ::chmod(path_.c_str(), 0700);
        for (auto it = fs::recursive_directory_iterator(path_, ec);
             it != fs::recursive_directory_iterator(); it.increment(ec))
            if (it->is_directory(ec) && !it->is_symlink(ec)) ::chmod(it->path().c_str(), 0700);
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }
    // Names of everything in the folder, sorted.
    std::vector<std::string> listing() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(path_)) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    fs::path path_;
};

// While it lives, a write that would make a file longer than `bytes` fails
// with EFBIG, for root as well: the signal such a write raises is ignored.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = saved_;
        small.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }

private:
    struct rlimit saved_ {};
    void (*previous_)(int) = nullptr;
};

inline Bytes read_bytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_bytes(const std::string& name, const Bytes& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Little-endian building blocks, as docs/tour-file.md spells them.
inline void u16(Bytes& b, unsigned v) {
    b.push_back(static_cast<std::uint8_t>(v & 0xFF));
    b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}
inline void u32(Bytes& b, std::uint32_t v) {
    for (int s = 0; s < 32; s += 8) b.push_back(static_cast<std::uint8_t>((v >> s) & 0xFF));
}
inline void f64(Bytes& b, double v) {
    const auto bits = std::bit_cast<std::uint64_t>(v);
    for (int s = 0; s < 64; s += 8) b.push_back(static_cast<std::uint8_t>((bits >> s) & 0xFF));
}
inline void text(Bytes& b, const std::string& s) {
    b.insert(b.end(), s.begin(), s.end());
}

// The 12-byte file header in front of an image.
inline Bytes wrap(const Bytes& image) {
    Bytes b;
    text(b, "PCVT");
    u16(b, 1);
    b.push_back(1);  // element: byte
    b.push_back(1);  // one dimension
    u32(b, static_cast<std::uint32_t>(image.size()));
    b.insert(b.end(), image.begin(), image.end());
    return b;
}

// A bag image entry by entry.
struct ImageBuilder {
    Bytes body;
    std::uint32_t count = 0;
    void key(const std::string& k, std::uint8_t tag) {
        u16(body, static_cast<unsigned>(k.size()));
        text(body, k);
        body.push_back(tag);
        ++count;
    }
    ImageBuilder& int16(const std::string& k, std::int16_t v) {
        key(k, 1);
        u16(body, static_cast<std::uint16_t>(v));
        return *this;
    }
    ImageBuilder& date(const std::string& k, double v) {
        key(k, 2);
        f64(body, v);
        return *this;
    }
    ImageBuilder& real(const std::string& k, double v) {
        key(k, 3);
        f64(body, v);
        return *this;
    }
    ImageBuilder& str(const std::string& k, const std::string& v) {
        key(k, 4);
        u32(body, static_cast<std::uint32_t>(v.size()));
        text(body, v);
        return *this;
    }
    Bytes image() const {
        Bytes b;
        text(b, "PBAG");
        u16(b, 1);
        u32(b, count);
        b.insert(b.end(), body.begin(), body.end());
        return b;
    }
};

// The image of a whole tour, in table order.
inline ImageBuilder tour_image(const pdc::TourRecord& r) {
    ImageBuilder ib;
    for (std::int16_t v : r.squares) ib.int16("caseNB", v);
    ib.date("sp_time", r.stats.temps).real("sp_av", r.stats.av).real("sp_rec", r.stats.rec);
    ib.str("sp_obj", r.stats.objectif);
    return ib;
}

// A format fault with the numbers it names.
inline pdc::FormatError fault(pdc::FormatFault f, std::uint64_t value = 0, std::uint64_t limit = 0,
                              std::uint64_t entry = 0) {
    pdc::FormatError e;
    e.fault = f;
    e.value = value;
    e.limit = limit;
    e.entry = entry;
    return e;
}

// A tour with a path on some squares, zeros elsewhere, and plain statistics.
inline pdc::TourRecord sample_tour() {
    pdc::TourRecord r;
    const int path[] = {10, 27, 44, 61, 51, 36, 26, 20, 3, 13};
    for (int step = 0; step < 10; ++step)
        r.squares[static_cast<std::size_t>(path[step])] = static_cast<std::int16_t>(step + 1);
    r.stats.temps = 1.5 / 24.0;  // 01:30:00
    r.stats.av = 1234;
    r.stats.rec = 56;
    r.stats.objectif = "10";
    return r;
}

}  // namespace tour_test
