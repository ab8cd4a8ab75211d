/*
 * Runs mersenne_twister in step with a std::mt19937 seeded with 1, so an operation that uses one
 * draw too many or too few spoils the comparisons after it.
 */
#include <gtest/gtest.h>

#include <random>

#include "kernel/arrays/array_routines.h"
#include "kernel/random/mersenne_twister.h"

namespace vorn::skerra {
namespace {

TEST(MersenneTwister, EveryDrawFollowsTheStandardStream) {
  mersenne_twister random;
  std::mt19937 standard(1);
  // A draw beyond the bound is thrown away, not folded back: with most 2 and mask 3, a 3 costs
  // another draw. A bound of 0 still uses one draw.
  const auto masked = [&](unsigned most, unsigned mask) {
    for (;;)
      if (const unsigned drawn = standard() & mask; drawn <= most) return drawn;
  };
  for (int round = 0; round < 300; ++round) {
    ASSERT_EQ(random(), standard());
    for (const auto& [most, mask] : {std::pair(0u, 0u), {2, 3}, {4, 7}, {255, 255}, {UINT_MAX - 1, UINT_MAX}})
      ASSERT_EQ(random.uniform_int(most), masked(most, mask));
    ASSERT_EQ(random.uniform_signed(), static_cast<double>(standard()) * 0x1.00000001p-31 - 1);

    std::vector<unsigned> list = identity_map(3), expected = list;
    random.shuffle(list);
    // Entry i trades places with an entry drawn from 0 to i, so three entries take two bounded
    // draws.
    std::swap(expected[1], expected[masked(1, 1)]);
    std::swap(expected[2], expected[masked(2, 3)]);
    ASSERT_EQ(list, expected);
  }
  random.initialize(1);
  EXPECT_EQ(random(), 1791095845u);
}

}  // namespace
}  // namespace vorn::skerra
