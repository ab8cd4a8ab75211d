#include "vorn/dense2D.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace vorn {
namespace {

using matrix = dense2D<unsigned>;
using columns = std::vector<std::vector<unsigned>>;

/// Entry (i, j) reads as the digits of j + 1 and i + 1.
matrix numbered(unsigned rows, unsigned cols) {
  matrix m(rows, cols);
  for (unsigned j = 0; j < cols; ++j)
    for (unsigned i = 0; i < rows; ++i) m(i, j) = 10 * (j + 1) + i + 1;
  return m;
}

columns columns_of(const matrix& m) {
  columns result;
  for (std::size_t j = 0; j < m.cols(); ++j) result.emplace_back(m.col(j).begin(), m.col(j).end());
  return result;
}

TEST(Dense2D, ResizingKeepsTheCommonEntriesAndFillsTheRest) {
  const struct {
    matrix from;
    std::size_t rows, cols;
    columns expected;
  } cases[] = {
      {numbered(2, 2), 2, 3, {{11, 12}, {21, 22}, {7, 7}}},
      {numbered(2, 2), 3, 3, {{11, 12, 7}, {21, 22, 7}, {7, 7, 7}}},
      {numbered(2, 2), 3, 1, {{11, 12, 7}}},
      {numbered(3, 2), 1, 3, {{11}, {21}, {7}}},
      {numbered(3, 2).sub_matrix(1, 0, 2, 2), 2, 3, {{12, 13}, {22, 23}, {7, 7}}},
      {matrix(0, 2), 1, 2, {{7}, {7}}},
      {matrix(), 2, 1, {{7, 7}}},
  };
  for (const auto& [from, rows, cols, expected] : cases) {
    matrix m = from;
    ASSERT_TRUE(m.resize(rows, cols, 7));
    EXPECT_EQ(columns_of(m), expected);
    EXPECT_EQ(m.ld(), rows);
  }
}

TEST(Dense2D, SharersFollowMoreColumnsButNotOtherRows) {
  const matrix host = numbered(2, 2);
  matrix m = host;
  ASSERT_TRUE(m.resize(2, 100));
  m(0, 0) = 1;
  ASSERT_TRUE(m.resize(3, 2));
  m(1, 0) = 2;

  matrix cleared = host;
  cleared.clear();
  ASSERT_TRUE(cleared.resize(2, 2, 3));
  EXPECT_EQ(columns_of(host), (columns{{1, 12}, {21, 22}}));
}

TEST(Dense2D, AfterReservingAResizeStaysInPlace) {
  const matrix parent = numbered(3, 2);
  for (matrix m : {numbered(2, 2), parent.sub_matrix(0, 0, 2, 2), matrix(2, 0), matrix()}) {
    const columns before = columns_of(m);
    ASSERT_TRUE(m.reserve(2, 50));
    EXPECT_EQ(columns_of(m), before);
    const unsigned* const block = m.data();
    ASSERT_TRUE(m.resize(2, 50, 0));
    EXPECT_EQ(m.data(), block);
  }
  EXPECT_EQ(columns_of(parent), columns_of(numbered(3, 2)));
}

TEST(Dense2D, ViewsWriteThroughAndCopiesAreCompact) {
  matrix m = numbered(3, 3);
  matrix view = m.sub_matrix(1, 1, 2, 2);
  view(1, 1) = 5;
  EXPECT_EQ(m(2, 2), 5u);
  const dense1D<unsigned> entries = view.as_vector();
  EXPECT_EQ(std::vector(entries.begin(), entries.end()), (std::vector<unsigned>{22, 23, 32, 5}));

  ASSERT_TRUE(m.copy(view) && m.copy(m));
  view(0, 0) = 0;
  EXPECT_EQ(columns_of(m), (columns{{22, 23}, {32, 5}}));
  EXPECT_EQ(m.ld(), 2u);
}

TEST(Dense2D, InterleavedViewsDoNotOverlap) {
  const matrix m = numbered(4, 3);
  EXPECT_FALSE(m.sub_matrix(0, 0, 2, 3).overlaps(m.sub_matrix(2, 0, 2, 3)));
  EXPECT_TRUE(m.sub_matrix(0, 0, 3, 3).overlaps(m.sub_matrix(2, 2, 2, 1)));
  EXPECT_FALSE(m.overlaps(numbered(4, 3)));
}

TEST(Dense2D, AShapeThatOverflowsIsAFailedAllocation) {
  constexpr std::size_t half = SIZE_MAX / 2 + 1;  // twice this wraps to 0
  matrix m = numbered(2, 1);
  EXPECT_FALSE(m.reserve(2, half));
  EXPECT_FALSE(m.resize(2, half, 0));
  EXPECT_FALSE(m.resize(1, half));
  EXPECT_EQ(columns_of(m), (columns{{11, 12}}));
  EXPECT_THROW(matrix(half, 2), std::bad_alloc);
}

}  // namespace
}  // namespace vorn
