// A vector whose copies share their elements.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

#include "vorn/ref_counted.h"
#include "vorn/vector_num.h"

namespace vorn {

template <class T>
class dense2D;

/// A holder of `size()` consecutive elements of a reference-counted storage.
///
/// Copy construction and assignment share: a write through one holder shows in all, also after one of them has grown
/// the storage. Each holder has a size of its own. `copy` gives elements that nobody else sees.
///
/// When memory runs out, a function that returns a bool returns false and any other throws `std::bad_alloc`.
/// Growth through any holder invalidates the pointers and references into the storage.
template <class T, std::size_t Alignment = 32>
class dense1D {
 public:
  using value_type = T;

  /// Empty.
  dense1D() : storage_(new storage) {}

  /// `n` zeros.
  explicit dense1D(std::size_t n) : dense1D() {
    if (!resize(n)) throw std::bad_alloc();
  }

  /// `n` times `value`.
  dense1D(std::size_t n, T value) : dense1D() {
    if (!resize(n, value)) throw std::bad_alloc();
  }

  /// A holder over the caller's array, which is neither copied nor owned and must outlive every holder.
  template <class U, class = std::enable_if_t<std::is_same_v<U, T>>>  // so that a literal 0 is a value
  dense1D(std::size_t n, U* array) : storage_(new storage(array, n)), size_(n) {}

  /// Shares the elements of the source. There are no moves: a holder is never without storage.
  dense1D(const dense1D&) noexcept = default;
  /// Shares the elements of the source.
  dense1D& operator=(const dense1D&) noexcept = default;

  /// Sets every element to `value`.
  template <class U, class = std::enable_if_t<std::is_convertible_v<U, T>>>  // so that `= {}` empties
  dense1D& operator=(U value) noexcept {
    std::fill(begin(), end(), static_cast<T>(value));
    return *this;
  }

  /// Shares the elements of `source`, as assignment does.
  void shallow_copy(const dense1D& source) noexcept { *this = source; }

  /// Takes fresh storage with the values of `source`, which may be this holder or overlap it.
  /// Changes nothing on failure.
  bool copy(const dense1D& source) noexcept {
    dense1D fresh = source;
    if (!fresh.renew(source.size_) || !fresh.resize(source.size_)) return false;
    std::copy(source.begin(), source.end(), fresh.begin());
    *this = fresh;
    return true;
  }

  /// The number of elements.
  std::size_t size() const noexcept { return size_; }
  /// Whether there are no elements.
  bool empty() const noexcept { return size_ == 0; }

  /// The first element; the others follow it without gaps.
  T* data() noexcept { return storage_->data() + offset_; }
  /// The first element; the others follow it without gaps.
  const T* data() const noexcept { return storage_->data() + offset_; }
  /// The start of the elements.
  T* begin() noexcept { return data(); }
  /// The start of the elements.
  const T* begin() const noexcept { return data(); }
  /// One past the last element.
  T* end() noexcept { return data() + size_; }
  /// One past the last element.
  const T* end() const noexcept { return data() + size_; }

  /// Element `i`, which must exist.
  T& operator[](std::size_t i) noexcept {
    assert(i < size_);
    return data()[i];
  }
  /// Element `i`, which must exist.
  const T& operator[](std::size_t i) const noexcept {
    assert(i < size_);
    return data()[i];
  }

  /// A view of the `n` elements from `first` on.
  dense1D sub_vector(std::size_t first, std::size_t n) const noexcept {
    assert(first <= size_ && n <= size_ - first);
    dense1D view = *this;
    view.offset_ += first;
    view.size_ = n;
    return view;
  }

  /// Whether the two holders reach a common element of the same storage.
  bool overlaps(const dense1D& other) const noexcept {
    return storage_.get() == other.storage_.get() &&
           std::max(offset_, other.offset_) < std::min(offset_ + size_, other.offset_ + other.size_);
  }

  /// Makes room for `n` elements. If the storage has to grow, it grows at least `factor`-fold.
  bool reserve(std::size_t n, std::size_t factor = 1) noexcept {
    return n <= storage::max_size && storage_->reserve(offset_ + n, factor);
  }

  /// Sets the size. Added elements hold what the storage last held there, zero at first.
  /// On failure the size is the largest that fits.
  bool resize(std::size_t n) noexcept {
    size_ = reserve(n) ? n : storage_->capacity() - offset_;
    storage_->reach(offset_ + size_);
    return size_ == n;
  }

  /// Sets the size, and the added elements to `value`.
  bool resize(std::size_t n, T value) noexcept {
    const std::size_t kept = std::min(size_, n);
    if (!resize(n)) return false;
    std::fill(begin() + kept, end(), value);
    return true;
  }

  /// Appends `value` in amortised constant time.
  void push_back(T value) {
    if (!push_back_n(value, 1)) throw std::bad_alloc();
  }

  /// Appends `count` times `value`, or nothing on failure.
  bool push_back_n(T value, std::size_t count) noexcept {
    return count <= storage::max_size && reserve(size_ + count, 2) && resize(size_ + count, value);
  }

  /// Overwrites element `i`, or appends when `i` is the size.
  void set_or_append(std::size_t i, T value) {
    if (i == size_)
      push_back(value);
    else
      (*this)[i] = value;
  }

  /// Sets the size to 0 and keeps the storage, shared or not.
  void clear() noexcept { size_ = 0; }

  /// Lets go of the storage and starts afresh.
  void clear_hard() { *this = dense1D(); }

 private:
  friend class dense2D<T>;
  using storage = vector_num<T, Alignment>;

  bool is_shared() const noexcept { return storage_->use_count() > 1; }

  /// `clear_hard` and `reserve` in one, which throws nothing and changes nothing on failure.
  bool renew(std::size_t room) noexcept {
    Ptr<storage> fresh(new (std::nothrow) storage);
    if (!fresh || !fresh->reserve(room, 1)) return false;
    storage_ = std::move(fresh);
    size_ = offset_ = 0;
    return true;
  }

  Ptr<storage> storage_;
  std::size_t size_ = 0;
  std::size_t offset_ = 0;
};

}  // namespace vorn
