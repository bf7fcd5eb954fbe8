// SPDX-License-Identifier: MIT
#pragma once
// Result: the value of an operation that can fail, or the text that says why.
//
// Every operation of the program that can fail (reading or writing a file,
// decoding a tour, parsing a command line) returns one, so that a failure is
// one shape everywhere and cannot be dropped by accident: the type is
// [[nodiscard]]. The error text is meant for the user, in full.

#include <string>
#include <utility>
#include <variant>

namespace pdc {

// The error side of a Result, so that a Result<std::string> can tell a value
// from a message.
struct Error {
    std::string message;
};

inline Error fail(std::string message) {
    return Error{std::move(message)};
}

template <class T>
class [[nodiscard]] Result {
public:
    Result(T value)
        : v_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit on purpose
    Result(Error e) : v_(std::in_place_index<1>, std::move(e.message)) {}  // NOLINT

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }

    // The value; only when ok().
    const T& value() const& { return std::get<0>(v_); }
    T& value() & { return std::get<0>(v_); }
    T&& value() && { return std::get<0>(std::move(v_)); }
    const T* operator->() const { return &value(); }
    T* operator->() { return &value(); }
    const T& operator*() const& { return value(); }
    T& operator*() & { return value(); }

    // The message; only when !ok().
    const std::string& error() const { return std::get<1>(v_); }

private:
    std::variant<T, std::string> v_;
};

// An operation that gives nothing back but can fail.
template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error e) : error_(std::move(e.message)), ok_(false) {}  // NOLINT

    bool ok() const { return ok_; }
    explicit operator bool() const { return ok_; }
    const std::string& error() const { return error_; }

private:
    std::string error_;
    bool ok_ = true;
};

}  // namespace pdc
