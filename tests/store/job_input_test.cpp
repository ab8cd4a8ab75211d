/*
 * Checks the order in which input nodes are renumbered, and the choice between a given metric and
 * one made from edge lengths.
 */
#include "store/job_input.h"

#include <gmock/gmock.h>

namespace vorn::skerra {
namespace {

using testing::ElementsAre;
using testing::UnorderedElementsAre;

TEST(JobInput, NumbersLooseNodesThenTheBoundaryThenIsolatedNodes) {
  const std::vector<edge> boundary{{0, 5}, {5, 2}, {2, 7}, {7, 0}};
  // Node 6 is listed twice but must appear once, and node 5 stays with the boundary although it is
  // also listed.
  const std::vector<unsigned> order = renumber_input(node_graph(boundary, 8), std::array{6U, 5U, 1U, 6U});
  ASSERT_EQ(order.size(), 8);
  EXPECT_THAT(std::vector(order.begin(), order.begin() + 2), ElementsAre(3, 4));
  EXPECT_THAT(std::vector(order.begin() + 2, order.begin() + 6), UnorderedElementsAre(0, 2, 5, 7));
  EXPECT_THAT(std::vector(order.begin() + 6, order.end()), ElementsAre(6, 1));
}

TEST(JobInput, OnlyAValidMetricOverridesTheMeanLengthOfTheEdges) {
  const std::vector<point> coords{{0, 0}, {3, 0}, {3, 1}, {0, 1}, {9, 9}};
  const std::vector<edge> boundary{{0, 1}, {1, 2}, {2, 3}, {3, 0}};
  // The second metric has determinant 1 - 4 = -3 and is refused. Each corner has edges of 3 and 1,
  // mean 2; node 4 has no edge and gets the zero metric.
  const std::vector<metric> given{{4, 1, 4}, {1, 2, 1}, {}};
  const metric of_edges = metric::isotropic(2);
  EXPECT_THAT(metrics_from_sizes(default_node_sizes(coords, boundary), given),
              ElementsAre(given[0], of_edges, of_edges, of_edges, metric{}));
}

}  // namespace
}  // namespace vorn::skerra
