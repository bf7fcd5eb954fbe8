// SPDX-License-Identifier: MIT
#pragma once
// Little-endian byte writing and bounds-checked reading, shared by the bag
// image and the tour-file header. Independent of the host's byte order.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace pdc::le {

inline void put_u8(std::vector<std::uint8_t>& out, std::uint8_t v) {
    out.push_back(v);
}

inline void put_u16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFFu));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

inline void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>((v >> shift) & 0xFFu));
}

inline void put_f64(std::vector<std::uint8_t>& out, double v) {
    const auto bits = std::bit_cast<std::uint64_t>(v);
    for (int shift = 0; shift < 64; shift += 8)
        out.push_back(static_cast<std::uint8_t>((bits >> shift) & 0xFFu));
}

inline void put_bytes(std::vector<std::uint8_t>& out, std::string_view s) {
    if (s.empty()) return;
    const std::size_t at = out.size();
    out.resize(at + s.size());
    std::memcpy(out.data() + at, s.data(), s.size());
}

// Reads forward through a span; every read checks what is left first and
// gives nothing (without moving) when the span is too short.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> data) : data_(data) {}

    std::size_t left() const { return data_.size() - pos_; }
    std::size_t position() const { return pos_; }

    std::optional<std::uint8_t> u8() {
        if (left() < 1) return std::nullopt;
        return data_[pos_++];
    }
    std::optional<std::uint16_t> u16() {
        if (left() < 2) return std::nullopt;
        const auto v = static_cast<std::uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
        pos_ += 2;
        return v;
    }
    std::optional<std::uint32_t> u32() {
        if (left() < 4) return std::nullopt;
        std::uint32_t v = 0;
        for (int k = 3; k >= 0; --k) v = (v << 8) | data_[pos_ + static_cast<std::size_t>(k)];
        pos_ += 4;
        return v;
    }
    std::optional<double> f64() {
        if (left() < 8) return std::nullopt;
        std::uint64_t bits = 0;
        for (int k = 7; k >= 0; --k) bits = (bits << 8) | data_[pos_ + static_cast<std::size_t>(k)];
        pos_ += 8;
        return std::bit_cast<double>(bits);
    }
    // n bytes as a view into the span.
    std::optional<std::string_view> bytes(std::size_t n) {
        if (left() < n) return std::nullopt;
        const std::string_view v(reinterpret_cast<const char*>(data_.data() + pos_), n);
        pos_ += n;
        return v;
    }

private:
    std::span<const std::uint8_t> data_;
    std::size_t pos_ = 0;
};

}  // namespace pdc::le
