// The storage behind `dense1D` and `dense2D`: one aligned block that any number of holders share.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>

#include "vorn/ref_counted.h"

namespace vorn {

/// Holders point to this object, not to its block, so all of them follow when the block grows.
///
/// The block has a front that some holder has reached, and a rest that nobody has touched. Growth carries over the
/// whole front, whichever holder asks for it, and room that is only reserved costs no physical memory.
template <class T, std::size_t Alignment = 32>
class vector_num final : public ref_counted {
  static_assert(std::is_trivially_destructible_v<T>, "elements are never destroyed");
  static_assert(Alignment >= alignof(T) && (Alignment & (Alignment - 1)) == 0, "not an alignment for this type");

 public:
  /// The most elements that a block can have.
  static constexpr std::size_t max_size = (PTRDIFF_MAX - Alignment) / sizeof(T);

  vector_num() noexcept = default;

  /// Borrows the caller's array as it is aligned, and never frees it. Growth moves on to a block of its own.
  vector_num(T* array, std::size_t n) noexcept : data_(array), reached_(n), capacity_(n) {}

  ~vector_num() override { ::operator delete(block_); }

  /// The first element; growth moves it.
  T* data() const noexcept { return data_; }
  /// How many elements fit without growth.
  std::size_t capacity() const noexcept { return capacity_; }

  /// Makes room for `needed` elements, and for `factor` times the present capacity if it has to grow for that.
  /// False, with nothing changed, when memory runs out.
  bool reserve(std::size_t needed, std::size_t factor) noexcept { return needed <= capacity_ || grow(needed, factor); }

  /// Makes the first `n` elements readable: those that no holder has reached before become zero.
  void reach(std::size_t n) noexcept {
    assert(n <= capacity_);
    if (n <= reached_) return;
    std::uninitialized_fill(data_ + reached_, data_ + n, T());
    reached_ = n;
  }

 private:
  bool grow(std::size_t needed, std::size_t factor) noexcept {
    if (needed > max_size || (factor != 0 && capacity_ > max_size / factor)) return false;
    const std::size_t count = std::max({needed, capacity_ * factor, std::size_t{2}});
    std::size_t bytes = count * sizeof(T) + Alignment - 1;
    void* const block = ::operator new(bytes, std::nothrow);
    if (!block) return false;

    void* start = block;
    T* const data = static_cast<T*>(std::align(Alignment, count * sizeof(T), start, bytes));
    std::uninitialized_copy_n(data_, reached_, data);
    ::operator delete(block_);
    block_ = block;
    data_ = data;
    capacity_ = bytes / sizeof(T);
    return true;
  }

  void* block_ = nullptr;  // as allocated; null while the elements are borrowed
  T* data_ = nullptr;
  std::size_t reached_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace vorn
