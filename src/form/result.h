// SPDX-License-Identifier: MIT
#pragma once
// Result: the value of an operation that can fail, or the error that says why.
//
// Every operation of the program that can fail (reading or writing a file,
// decoding a tour, parsing a command line) returns one, so that a failure is
// one shape everywhere and cannot be dropped by accident: the type is
// [[nodiscard]]. The error is a value that describes the cause (what failed,
// on what, with the numbers that tell why); words for the user are made from
// it only where they are shown, in the user's language.

#include <type_traits>
#include <utility>
#include <variant>

namespace pdc {

// The error side of a Result on its way in, so that a Result whose value and
// error have the same type can still tell them apart.
template <class E>
struct Failure {
    E error;
};

template <class E>
Failure<std::decay_t<E>> fail(E&& error) {
    return {std::forward<E>(error)};
}

template <class T, class E>
class [[nodiscard]] Result {
public:
    Result(T value)
        : v_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit on purpose
    Result(Failure<E> f) : v_(std::in_place_index<1>, std::move(f.error)) {}  // NOLINT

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

    // The error; only when !ok().
    const E& error() const& { return std::get<1>(v_); }
    E&& error() && { return std::get<1>(std::move(v_)); }

private:
    std::variant<T, E> v_;
};

// An operation that gives nothing back but can fail.
template <class E>
class [[nodiscard]] Result<void, E> {
public:
    Result() = default;
    Result(Failure<E> f) : error_(std::move(f.error)), ok_(false) {}  // NOLINT

    bool ok() const { return ok_; }
    explicit operator bool() const { return ok_; }
    // The error; only when !ok().
    const E& error() const& { return error_; }
    E&& error() && { return std::move(error_); }

private:
    E error_{};
    bool ok_ = true;
};

}  // namespace pdc
