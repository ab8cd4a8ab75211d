// A column-major matrix whose copies share their entries.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <new>

#include "vorn/dense1D.h"

namespace vorn {

/// A holder of `rows()` x `cols()` entries of a reference-counted storage; entry (i, j) is `data()[j * ld() + i]`.
///
/// It shares as a `dense1D` does, and reports exhausted memory in the same way. A matrix whose entries have to be laid
/// out anew (for another row count, or to close the gaps of a view) takes fresh storage, and its sharers keep the old.
template <class T>
class dense2D {
 public:
  using value_type = T;

  /// 0 x 0.
  dense2D() = default;

  /// `m` rows and `n` columns of zeros.
  dense2D(std::size_t m, std::size_t n) {
    if (!resize(m, n)) throw std::bad_alloc();
  }

  /// `m` rows and `n` columns of `value`.
  dense2D(std::size_t m, std::size_t n, T value) {
    if (!resize(m, n, value)) throw std::bad_alloc();
  }

  /// Shares the entries of `source`, as assignment does.
  void shallow_copy(const dense2D& source) noexcept { *this = source; }

  /// Takes fresh storage with the entries of `source`, which may be this holder or overlap it.
  /// Changes nothing on failure.
  bool copy(const dense2D& source) noexcept { return lay_out(source, source.rows_, source.cols_, source.size()); }

  /// The number of rows.
  std::size_t rows() const noexcept { return rows_; }
  /// The number of columns.
  std::size_t cols() const noexcept { return cols_; }
  /// The distance between two columns: `rows()`, but for a view of some of a matrix's rows.
  std::size_t ld() const noexcept { return ld_; }
  /// The number of entries.
  std::size_t size() const noexcept { return rows_ * cols_; }
  /// Whether there are no entries.
  bool empty() const noexcept { return size() == 0; }

  /// Entry (0, 0); column j starts `j * ld()` entries after it.
  T* data() noexcept { return span_.data(); }
  /// Entry (0, 0); column j starts `j * ld()` entries after it.
  const T* data() const noexcept { return span_.data(); }

  /// The entry in row `i` and column `j`, which must exist.
  T& operator()(std::size_t i, std::size_t j) noexcept {
    assert(i < rows_ && j < cols_);
    return data()[j * ld_ + i];
  }
  /// The entry in row `i` and column `j`, which must exist.
  const T& operator()(std::size_t i, std::size_t j) const noexcept {
    assert(i < rows_ && j < cols_);
    return data()[j * ld_ + i];
  }

  /// A view of `m` rows and `n` columns whose first entry is (i, j).
  dense2D sub_matrix(std::size_t i, std::size_t j, std::size_t m, std::size_t n) const noexcept {
    assert(i <= rows_ && m <= rows_ - i && j <= cols_ && n <= cols_ - j);
    dense2D view = *this;
    view.rows_ = m;
    view.cols_ = n;
    view.span_ = view.empty() ? span_.sub_vector(span_.size(), 0) : span_.sub_vector(j * ld_ + i, (n - 1) * ld_ + m);
    return view;
  }

  /// A view of column `j`.
  dense1D<T> col(std::size_t j) const noexcept { return sub_matrix(0, j, rows_, 1).span_; }

  /// All entries, column by column: a view, or a copy where there are gaps between the columns.
  dense1D<T> as_vector() const {
    dense2D packed = *this;
    if (span_.size() != size() && !packed.copy(*this)) throw std::bad_alloc();
    return packed.span_;
  }

  /// Whether the two holders reach a common entry of the same storage.
  bool overlaps(const dense2D& other) const noexcept {
    if (!span_.overlaps(other.span_)) return false;
    for (std::size_t j = 0, k = 0; j < cols_ && k < other.cols_;) {
      const T* const mine = &(*this)(0, j);
      const T* const theirs = &other(0, k);
      if (mine + rows_ <= theirs)
        ++j;
      else if (theirs + other.rows_ <= mine)
        ++k;
      else
        return true;
    }
    return false;
  }

  /// Makes room for `n` columns of `m` rows; shape and entries stay. If the matrix has `m` rows already,
  /// `resize(m, n)` then allocates nothing.
  bool reserve(std::size_t m, std::size_t n) noexcept {
    if (overflows(m, n)) return false;
    if (resizes_in_place(m)) return span_.reserve(m * n);
    return lay_out(*this, rows_, cols_, std::max(m * n, size()));
  }

  /// Sets the shape; an entry (i, j) that both shapes have keeps its value. Added entries hold what the storage last
  /// held there, zero at first. Changes nothing on failure.
  bool resize(std::size_t m, std::size_t n) noexcept {
    if (overflows(m, n)) return false;
    if (!resizes_in_place(m)) return lay_out(*this, m, n, m * n);
    if (!span_.reserve(m * n)) return false;
    set_shape(m, n);
    return true;
  }

  /// Sets the shape, and the added entries to `value`.
  bool resize(std::size_t m, std::size_t n, T value) noexcept {
    const std::size_t old_rows = rows_, kept_cols = empty() ? 0 : std::min(cols_, n);
    if (!resize(m, n)) return false;
    if (m > old_rows)
      for (std::size_t j = 0; j < kept_cols; ++j) std::fill_n(&(*this)(old_rows, j), m - old_rows, value);
    std::fill(span_.begin() + kept_cols * m, span_.end(), value);
    return true;
  }

  /// Sets the shape to 0 x 0 and keeps the storage.
  void clear() noexcept { set_shape(0, 0); }

  /// Lets go of the storage and starts afresh.
  void clear_hard() { *this = dense2D(); }

 private:
  static bool overflows(std::size_t m, std::size_t n) noexcept { return m != 0 && n > SIZE_MAX / m; }

  bool resizes_in_place(std::size_t m) const noexcept {
    return (m == rows_ && m == ld_) || (empty() && !span_.is_shared());
  }

  /// The room must be there.
  void set_shape(std::size_t m, std::size_t n) noexcept {
    span_.resize(m * n);
    rows_ = ld_ = m;
    cols_ = n;
  }

  /// Becomes an `m` x `n` matrix, in fresh storage for `room` entries, with as much of `source` as fits.
  bool lay_out(const dense2D& source, std::size_t m, std::size_t n, std::size_t room) noexcept {
    dense2D fresh = source;
    if (!fresh.span_.renew(room)) return false;
    fresh.set_shape(m, n);
    const std::size_t common_rows = std::min(m, source.rows_), common_cols = std::min(n, source.cols_);
    if (m == source.rows_ && m == source.ld_)
      std::copy_n(source.data(), m * common_cols, fresh.data());
    else if (common_rows != 0)
      for (std::size_t j = 0; j < common_cols; ++j) std::copy_n(&source(0, j), common_rows, &fresh(0, j));
    *this = fresh;
    return true;
  }

  dense1D<T> span_;  // from the first entry to the last, with the gaps between the columns
  std::size_t rows_ = 0, cols_ = 0, ld_ = 0;
};

}  // namespace vorn
