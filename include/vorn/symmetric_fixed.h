// A small symmetric matrix held by value: the form in which a host gives a metric.
#pragma once

#include <cstddef>

#include "vorn/vector_fixed.h"

namespace vorn {

template <class T, std::size_t N>
class symmetric_fixed;

/// A symmetric 2 x 2 matrix; a new one is all zero.
template <class T>
class symmetric_fixed<T, 2> {
 public:
  using value_type = T;

  constexpr symmetric_fixed() noexcept = default;
  /// From its upper triangle.
  constexpr symmetric_fixed(T m11, T m12, T m22) noexcept : values_(m11, m12, m22) {}

  /// m11, m12 and m22 for 0, 1 and 2.
  constexpr T& operator[](std::size_t i) noexcept { return values_[i]; }
  /// m11, m12 and m22 for 0, 1 and 2.
  constexpr const T& operator[](std::size_t i) const noexcept { return values_[i]; }

 private:
  vector_fixed<T, 3> values_;
};

}  // namespace vorn
