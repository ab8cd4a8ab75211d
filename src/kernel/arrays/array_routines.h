// Lists of ids, index maps, and the passage between the host's matrices and the plain arrays used inside.
#pragma once

#include <algorithm>
#include <bit>
#include <cassert>
#include <new>
#include <numeric>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "vorn/dense1D.h"
#include "vorn/dense2D.h"

namespace vorn::skerra {

template <class T>
void sort_unique(std::vector<T>& values) {
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
}

/// Removes from `values` all that occur in the ascending list `unwanted`.
inline void remove_sorted_values(std::vector<unsigned>& values, std::span<const unsigned> unwanted) {
  std::erase_if(values, [&](unsigned value) { return std::binary_search(unwanted.begin(), unwanted.end(), value); });
}

template <class Range, class T>
bool contains(const Range& range, const T& value) {
  return std::find(range.begin(), range.end(), value) != range.end();
}

/// 0, 1, ..., count - 1.
inline std::vector<unsigned> identity_map(std::size_t count) {
  std::vector<unsigned> map(count);
  std::iota(map.begin(), map.end(), 0U);
  return map;
}

/// Empties a vector and gives its memory back.
template <class... Vectors>
void release(Vectors&... vectors) {
  (Vectors().swap(vectors), ...);
}

/// Replaces an id by its image; one beyond the map, such as `no_id`, stays.
inline void apply_index_map(unsigned& id, std::span<const unsigned> map) {
  if (id < map.size()) id = map[id];
}

/// The same for every id of a list, or of a list of elements.
template <class Range>
void apply_index_map(Range& ids, std::span<const unsigned> map) {
  for (auto& entry : ids) apply_index_map(entry, map);
}

/// Moves entry i to position `old_to_new[i]`. The map permutes the first entries; those behind it stay.
template <class T>
void permute_entries(std::vector<T>& values, std::span<const unsigned> old_to_new) {
  const std::vector<T> old(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(old_to_new.size()));
  for (std::size_t i = 0; i < old.size(); ++i) values[old_to_new[i]] = old[i];
}

/// Applies the map of `id_store::compact`, which only moves entries into the places of dropped ones.
template <class T>
void compact_entries(std::vector<T>& values, std::span<const unsigned> old_to_new, std::size_t count) {
  for (std::size_t i = count; i < old_to_new.size(); ++i)
    if (old_to_new[i] < count) values[old_to_new[i]] = values[i];
  values.resize(count);
}

/// The columns of a matrix as points, metrics, edges or elements. Surplus rows are left out.
template <class Column, class T>
std::vector<Column> columns_of(const dense2D<T>& matrix) {
  constexpr std::size_t rows = sizeof(Column) / sizeof(std::array<T, 1>);
  std::vector<Column> columns(matrix.empty() ? 0 : matrix.cols());
  assert(columns.empty() || matrix.rows() >= rows);
  for (std::size_t j = 0; j < columns.size(); ++j) {
    std::array<T, rows> entries{};
    for (std::size_t i = 0; i < rows; ++i) entries[i] = matrix(i, j);
    columns[j] = std::bit_cast<Column>(entries);
  }
  return columns;
}

/// The reverse of `columns_of`, in fresh storage.
template <class T, class Columns>
dense2D<T> matrix_of(const Columns& columns) {
  constexpr std::size_t rows = sizeof(typename Columns::value_type) / sizeof(std::array<T, 1>);
  dense2D<T> matrix(rows, columns.size());
  T* entry = matrix.data();
  for (const auto& column : columns)
    for (const T value : std::bit_cast<std::array<T, rows>>(column)) *entry++ = value;
  return matrix;
}

template <class T>
std::vector<T> entries_of(const dense1D<T>& vector) {
  return {vector.begin(), vector.end()};
}

template <class T>
dense1D<T> vector_of(const std::vector<T>& entries) {
  dense1D<T> vector(entries.size());
  std::copy(entries.begin(), entries.end(), vector.begin());
  return vector;
}

}  // namespace vorn::skerra
