// Errors as values: a function that can fail returns Result<T, E>, holding either its value or its error.
#pragma once

#include <cassert>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace tolvo {

// Marks a value as the error side: `return Err(AppError::runtime("..."));`
template <class E>
struct Err {
  E error;
};
// Deduces E by value, so a string literal gives Err<const char*>.
template <class E>
Err(E) -> Err<E>;

// The variant index alone tells success (0) from failure (1), so T and E may be the same type.
// Both constructors are implicit, which lets a function return a plain value or an Err.
template <class T, class E>
class [[nodiscard]] Result {
 public:
  template <class U = T, std::enable_if_t<std::is_convertible_v<U&&, T>, int> = 0>
  Result(U&& value) : state_(std::in_place_index<0>, std::forward<U>(value)) {}
  // F need only convert to E: an Err<const char*> can fill a std::string error.
  template <class F, std::enable_if_t<std::is_convertible_v<F&&, E>, int> = 0>
  Result(Err<F> err) : state_(std::in_place_index<1>, std::move(err.error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // With NDEBUG the assert is gone, but std::get still throws std::bad_variant_access on the wrong
  // side.
  T& value() & { assert(ok()); return std::get<0>(state_); }
  const T& value() const& { assert(ok()); return std::get<0>(state_); }
  T&& value() && { assert(ok()); return std::get<0>(std::move(state_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  E& error() & { assert(!ok()); return std::get<1>(state_); }
  const E& error() const& { assert(!ok()); return std::get<1>(state_); }
  E&& error() && { assert(!ok()); return std::get<1>(std::move(state_)); }

  template <class U>
  T value_or(U&& fallback) const& { return ok() ? value() : static_cast<T>(std::forward<U>(fallback)); }

 private:
  std::variant<T, E> state_;
};

// With no value to hold, an empty optional means success, so a default-constructed result has
// succeeded.
template <class E>
class [[nodiscard]] Result<void, E> {
 public:
  Result() = default;
  template <class F, std::enable_if_t<std::is_convertible_v<F&&, E>, int> = 0>
  Result(Err<F> err) : error_(std::move(err.error)) {}

  bool ok() const { return !error_.has_value(); }
  explicit operator bool() const { return ok(); }

  // Check ok() first: with NDEBUG, dereferencing the empty optional of a success is undefined
  // behaviour.
  E& error() & { assert(!ok()); return *error_; }
  const E& error() const& { assert(!ok()); return *error_; }
  E&& error() && { assert(!ok()); return std::move(*error_); }

 private:
  std::optional<E> error_;
};

// A value of Result<void, E> that succeeded.
struct Ok {
  // Converts to whichever E the caller's return type names, so `return Ok{};` needs no error type.
  template <class E>
  operator Result<void, E>() const { return {}; }
};

}  // namespace tolvo
