/*
 * Holds either a result or an error. The general form keeps both in one variant, with index 0 for
 * the value and index 1 for the error, while the void form keeps an error beside a flag. A
 * function fails by returning unexpected(e), which the converting constructors copy or move into
 * the error side; a return that T can be built from lands on the value side. Callers test
 * has_value() or the bool conversion, then read the side that is held.
 */
#pragma once
// The fuzz targets are built with clang 14, whose view of libstdc++ 12 leaves
// <expected> empty (it asks for newer concepts support). This gives the core
// modules the small part of std::expected they use, only when the library
// does not provide it. Never used in the g++ builds.

#include <version>

#if !defined(__cpp_lib_expected)
#include <type_traits>
#include <utility>
#include <variant>

namespace std {

template <class E>
class unexpected {
 public:
  constexpr explicit unexpected(E error) : error_(std::move(error)) {}
  constexpr const E& error() const& { return error_; }
  constexpr E& error() & { return error_; }
  constexpr E&& error() && { return std::move(error_); }

 private:
  E error_;
};
template <class E>
unexpected(E) -> unexpected<E>;

template <class T, class E>
class expected {
 public:
  using value_type = T;
  using error_type = E;
  constexpr expected() requires std::is_default_constructible_v<T> : storage_(std::in_place_index<0>) {}
  // The two exclusions keep this open template from catching another expected or an unexpected,
  // which belong to the other constructors.
  template <class U = T>
    requires(!std::is_same_v<std::remove_cvref_t<U>, expected> &&
             !std::is_same_v<std::remove_cvref_t<U>, unexpected<E>> && std::is_constructible_v<T, U>)
  constexpr expected(U&& value) : storage_(std::in_place_index<0>, std::forward<U>(value)) {}
  template <class G>
  constexpr expected(const unexpected<G>& error) : storage_(std::in_place_index<1>, error.error()) {}
  template <class G>
  constexpr expected(unexpected<G>&& error) : storage_(std::in_place_index<1>, std::move(error).error()) {}

  constexpr bool has_value() const { return storage_.index() == 0; }
  constexpr explicit operator bool() const { return has_value(); }
  // Reading the side that is not held throws std::bad_variant_access, here and in the operators
  // and error() below.
  constexpr T& value() & { return std::get<0>(storage_); }
  constexpr const T& value() const& { return std::get<0>(storage_); }
  constexpr T&& value() && { return std::get<0>(std::move(storage_)); }
  constexpr T& operator*() & { return std::get<0>(storage_); }
  constexpr const T& operator*() const& { return std::get<0>(storage_); }
  constexpr T&& operator*() && { return std::get<0>(std::move(storage_)); }
  constexpr T* operator->() { return &std::get<0>(storage_); }
  constexpr const T* operator->() const { return &std::get<0>(storage_); }
  constexpr E& error() & { return std::get<1>(storage_); }
  constexpr const E& error() const& { return std::get<1>(storage_); }
  constexpr E&& error() && { return std::get<1>(std::move(storage_)); }
  // Copies the held value; the fallback is converted to T only when there is an error.
  template <class U>
  constexpr T value_or(U&& fallback) const& {
    return has_value() ? value() : static_cast<T>(std::forward<U>(fallback));
  }

 private:
  // Reached by index, not by type, so T and E may be the same, as in expected<std::string,
  // std::string>.
  std::variant<T, E> storage_;
};

template <class E>
class expected<void, E> {
 public:
  using value_type = void;
  using error_type = E;
  constexpr expected() = default;
  template <class G>
  constexpr expected(const unexpected<G>& error) : error_(error.error()), has_error_(true) {}
  template <class G>
  constexpr expected(unexpected<G>&& error) : error_(std::move(error).error()), has_error_(true) {}

  constexpr bool has_value() const { return !has_error_; }
  constexpr explicit operator bool() const { return has_value(); }
  constexpr void value() const {}
  constexpr void operator*() const {}
  constexpr E& error() & { return error_; }
  constexpr const E& error() const& { return error_; }

 private:
  // A success holds a value-initialised E too, so E must be default constructible; only has_error_
  // tells the states apart.
  E error_{};
  bool has_error_ = false;
};

}  // namespace std
#endif
