/*
 * Checks how a histogram sorts values into bins, tracks their count, extremes and mean, and
 * behaves when cleared, copied or built without bins.
 */
#include "vorn/holvi/histogram.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vorn::holvi {
namespace {

histogram unit_halves() {
  double bounds[] = {0, 0.5, 1};
  return histogram(dense1D<double>(3, bounds));
}

TEST(Histogram, BoundsCountUpwardsExceptTheLast) {
  histogram h = unit_halves();
  // An inner bound opens the upper bin, so 0.5 lands in bin 1, as do both ones. The values sum to
  // 7, hence the mean of 1.
  double values[] = {-2, 0, 0.25, 0.5, 1, 1, 6.25};
  h.process(dense1D<double>(7, values));

  ASSERT_EQ(h.bins(), 2u);
  EXPECT_EQ(h.smaller(), 1u);
  EXPECT_EQ(h.hits(0), 2u);
  EXPECT_EQ(h.hits(1), 3u);
  EXPECT_EQ(h.larger(), 1u);
  EXPECT_EQ(h.total_hits(), 7u);
  EXPECT_EQ(h.min_value(), -2);
  EXPECT_EQ(h.mean_value(), 1);
  EXPECT_EQ(h.max_value(), 6.25);
}

TEST(Histogram, ClearingKeepsTheBoundsAndSparesCopies) {
  histogram h = unit_halves();
  h.process(0.1);
  const histogram copy = h;
  h.clear_hits();
  EXPECT_EQ(copy.hits(0), 1u);
  EXPECT_EQ(h.hits(0), 0u);
  EXPECT_EQ(h.min_value(), 0);
  EXPECT_EQ(h.mean_value(), 0);

  // The 0 reported while empty must not survive as the minimum.
  h.process(0.7);
  EXPECT_EQ(h.hits(1), 1u);
  EXPECT_EQ(h.min_value(), 0.7);
}

TEST(Histogram, TakesValuesThatFitNoBin) {
  histogram h = unit_halves();
  h.process(NAN);
  EXPECT_EQ(h.larger(), 1u);

  histogram without_bins;
  without_bins.process(3);
  EXPECT_EQ(without_bins.mean_value(), 3);
}

}  // namespace
}  // namespace vorn::holvi
