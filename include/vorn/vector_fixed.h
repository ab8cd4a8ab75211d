// A short vector held by value: a point, an edge, an element.
#pragma once

#include <cassert>
#include <cstddef>
#include <type_traits>

namespace vorn {

/// `N` contiguous values; a new one is all zero.
template <class T, std::size_t N>
class vector_fixed {
 public:
  using value_type = T;

  constexpr vector_fixed() noexcept = default;

  /// From its `N` components.
  template <class... U, class = std::enable_if_t<sizeof...(U) == N && (std::is_convertible_v<U, T> && ...)>>
  constexpr vector_fixed(U... components) noexcept : values_{static_cast<T>(components)...} {}

  /// Sets every component to `value`.
  constexpr vector_fixed& operator=(T value) noexcept {
    for (T& component : values_) component = value;
    return *this;
  }

  /// Component `i`, from 0.
  constexpr T& operator[](std::size_t i) noexcept {
    assert(i < N);
    return values_[i];
  }
  /// Component `i`, from 0.
  constexpr const T& operator[](std::size_t i) const noexcept {
    assert(i < N);
    return values_[i];
  }

 private:
  T values_[N]{};
};

}  // namespace vorn
