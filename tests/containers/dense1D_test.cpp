#include "vorn/dense1D.h"

#include <gmock/gmock.h>

#include <cstdint>
#include <numeric>
#include <vector>

namespace vorn {
namespace {

using testing::ElementsAre;

dense1D<unsigned> counting(std::size_t n) {
  dense1D<unsigned> v(n);
  std::iota(v.begin(), v.end(), 1u);
  return v;
}

template <class T>
std::vector<T> values(const dense1D<T>& v) {
  return {v.begin(), v.end()};
}

TEST(Dense1D, AssignmentSharesAndCopyDoesNot) {
  dense1D<unsigned> a = counting(3), deep;
  dense1D<unsigned> shared = a;
  ASSERT_TRUE(deep.copy(a));
  a.sub_vector(1, 2) = 7;
  EXPECT_THAT(values(shared), ElementsAre(1, 7, 7));
  EXPECT_THAT(values(deep), ElementsAre(1, 2, 3));

  shared.clear_hard();
  shared.push_back(9);
  EXPECT_THAT(values(a), ElementsAre(1, 7, 7));
}

TEST(Dense1D, GrowingAShortViewKeepsAllOfALongerSharer) {
  const dense1D<unsigned> whole = counting(5);
  dense1D<unsigned> view = whole.sub_vector(1, 1);
  ASSERT_TRUE(view.reserve(1000));
  view[0] = 9;
  EXPECT_THAT(values(whole), ElementsAre(1, 9, 3, 4, 5));
}

TEST(Dense1D, CopiesFromItselfAndFromItsOwnViews) {
  dense1D<unsigned> a = counting(4);
  const dense1D<unsigned> before = a;
  ASSERT_TRUE(a.copy(a));
  EXPECT_FALSE(a.overlaps(before));
  ASSERT_TRUE(a.copy(a.sub_vector(1, 3)));
  EXPECT_THAT(values(a), ElementsAre(2, 3, 4));
}

TEST(Dense1D, ResizingFillsOnlyWhatIsNew) {
  dense1D<unsigned> a = counting(2);
  ASSERT_TRUE(a.resize(3) && a.resize(4, 8) && a.push_back_n(5, 2));
  a.set_or_append(0, 6);
  a.set_or_append(6, 7);
  EXPECT_THAT(values(a), ElementsAre(6, 2, 0, 8, 5, 5, 7));

  a.clear();
  ASSERT_TRUE(a.resize(2, 3));
  EXPECT_THAT(values(a), ElementsAre(3, 3));
}

TEST(Dense1D, AppendingMovesRarelyAndStaysAligned) {
  dense1D<double> a(1, 0);
  int moves = 0;
  while (a.size() < 10000) {
    const double* const before = a.data();
    a.push_back(a[0]);
    moves += a.data() != before;
    ASSERT_EQ(reinterpret_cast<std::uintptr_t>(a.data()) % 32, 0u);
  }
  EXPECT_LE(moves, 14);
}

TEST(Dense1D, BorrowsAnArrayUntilItGrows) {
  double table[] = {1, 2};
  dense1D<double> a(2, table);
  a[0] = 3;
  a.push_back(4);
  a[1] = 5;
  EXPECT_THAT(table, ElementsAre(3, 2));
  EXPECT_THAT(values(a), ElementsAre(3, 5, 4));
}

TEST(Dense1D, OverlapNeedsACommonElement) {
  const dense1D<unsigned> a = counting(4);
  EXPECT_TRUE(a.sub_vector(0, 2).overlaps(a.sub_vector(1, 3)));
  EXPECT_FALSE(a.sub_vector(0, 2).overlaps(a.sub_vector(2, 2)));
  EXPECT_FALSE(a.overlaps(a.sub_vector(1, 0)));
}

TEST(Dense1D, NoFailedGrowthGoesUnreported) {
  dense1D<unsigned> view = counting(3).sub_vector(1, 2);
  EXPECT_FALSE(view.reserve(SIZE_MAX));
  EXPECT_FALSE(view.push_back_n(0, SIZE_MAX));
  EXPECT_THAT(values(view), ElementsAre(2, 3));
  EXPECT_FALSE(view.resize(SIZE_MAX / 4));
  EXPECT_EQ(view[1], 3u);
  EXPECT_THROW(dense1D<double>(SIZE_MAX / 8), std::bad_alloc);

  double never_read = 0;
  dense1D<double> full(vector_num<double>::max_size, &never_read);
  EXPECT_THROW(full.push_back(1), std::bad_alloc);
  EXPECT_THROW(full.set_or_append(full.size(), 1), std::bad_alloc);
}

}  // namespace
}  // namespace vorn
