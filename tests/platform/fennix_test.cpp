/*
 * Exercises the bounding of sizes over edges and the nearest-node search within a chosen subset.
 */
#include "platform/fennix.h"

#include <gmock/gmock.h>

namespace vorn::fennix {
namespace {

TEST(Fennix, BoundingLowersOnlyWhatItMustHoweverFarThatSpreads) {
  const std::vector<skerra::edge> edges{{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 0}};
  std::vector<double> sizes{500, 500, 500, 1, 3, 0, 900, 7};
  // The 1 at node 3 spreads as 4, 16, 64 and 256 round to node 6; the 0 limits nobody.
  bound_metric_variations(edges, 4, sizes);
  EXPECT_THAT(sizes, testing::ElementsAre(64, 16, 4, 1, 3, 0, 256, 7));
}

TEST(Fennix, TheDetectorKnowsOnlyItsOwnNodes) {
  std::vector<skerra::point> coords;
  std::vector<unsigned> every_tenth;
  for (unsigned node = 0; node <= 1000; ++node) {
    coords.push_back({1.0 * node, 0});
    if (node % 10 == 0) every_tenth.push_back(node);
  }
  node_detector detector(coords, every_tenth);
  // Ties go down: 5 gives 0, but 6 gives 10.
  for (unsigned node = 0; node <= 1000; ++node) ASSERT_EQ(detector.find_closest(node), (node + 4) / 10 * 10);
}

}  // namespace
}  // namespace vorn::fennix
