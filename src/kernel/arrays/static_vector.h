// A short list with a fixed capacity, for the inner loops: it lives on the stack and never allocates.
#pragma once

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <initializer_list>

namespace vorn::skerra {

template <class T, std::size_t Capacity>
class static_vector {
 public:
  constexpr static_vector() = default;
  constexpr static_vector(std::initializer_list<T> values) {
    for (const T& value : values) push_back(value);
  }

  constexpr std::size_t size() const { return size_; }
  constexpr bool empty() const { return size_ == 0; }

  constexpr T* begin() { return values_.data(); }
  constexpr T* end() { return begin() + size_; }
  constexpr const T* begin() const { return values_.data(); }
  constexpr const T* end() const { return begin() + size_; }

  constexpr T& operator[](std::size_t i) {
    assert(i < size_);
    return values_[i];
  }
  constexpr const T& operator[](std::size_t i) const {
    assert(i < size_);
    return values_[i];
  }

  /// Entry `i`, counted round and round.
  constexpr const T& cyclic(std::size_t i) const { return (*this)[i % size_]; }

  constexpr void push_back(const T& value) {
    assert(size_ < Capacity);
    values_[size_++] = value;
  }

  constexpr void clear() { size_ = 0; }

 private:
  std::array<T, Capacity> values_{};
  unsigned size_ = 0;
};

}  // namespace vorn::skerra
