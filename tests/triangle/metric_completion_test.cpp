/*
 * Checks where nodes without a metric get their sizes from: the mesh around them, a background
 * mesh or the boundary edges. Many tests use a size that is linear in x and y, because linear
 * interpolation then has to return it exactly at each new node. A metric of zeros marks a node as
 * having none.
 */
#include "triangle_run.h"

namespace vorn::skerra::support {
namespace {

/// Sizes vary linearly between nodes, so this field is reproduced exactly by any triangulation.
double sloping_size(xy p) { return 0.06 + 0.04 * p.x + 0.02 * p.y; }
tensor sloping_metric(xy p) { return metric_of(sloping_size(p), sloping_size(p)); }

void expect_sloping_sizes(const job& mesh) {
  ASSERT_EQ(mesh.error_code, 0);
  for (unsigned node = 0; node < mesh.pos.cols(); ++node)
    if (mesh.ancestors[node] != no_id) {
      ASSERT_NEAR(sizes_at(mesh, node).x, sloping_size(position(mesh, node)), 1e-9) << "node " << node;
    }
}

/// A background of one triangle, with sloping sizes.
void add_background_triangle(job& data, const loop& corners) {
  ASSERT_TRUE(data.background_mesh.resize(3, 1));
  for (unsigned i = 0; i < 3; ++i) data.background_mesh(i, 0) = add_node(data, corners[i]);
  // The nodes must be added before this, since metrics needs a column for each of them. Columns
  // that the loop below does not reach stay without a metric unless they had one.
  ASSERT_TRUE(data.metrics.resize(3, data.pos.cols(), 0));
  for (unsigned i = 0; i < 3; ++i)
    for (unsigned k = 0; k < 3; ++k) data.metrics(k, data.background_mesh(i, 0)) = sloping_metric(corners[i])[k];
}

TEST(MetricCompletion, IsolatedNodesTakeTheSizesAroundThem) {
  job given = square(12);
  set_metrics(given, sloping_metric);
  for (const xy p : {xy{0.3, 0.4}, {0.35, 0.45}, {0.8, 0.7}}) add_isolated_node(given, p);
  // The three nodes came after set_metrics, so their new columns are zero and the run has to
  // complete them.
  ASSERT_TRUE(given.metrics.resize(3, given.pos.cols(), 0));
  expect_sloping_sizes(triangles_of(given));
}

TEST(MetricCompletion, BetweenNeighborsThatAreNearlyInLineTheClosestGivesItsMetric) {
  job given = square(1);
  add_isolated_node(given, {0.5, 1e-3});
  set_metrics(given, sloping_metric);
  // This node is added after the metrics are set and so has none. It lies in the flat triangle of
  // (0, 0), (1, 0) and (0.5, 0.001), where the last is closest and gives 0.08002, while the slope
  // itself would give about 0.076.
  const unsigned node = add_isolated_node(given, {0.4, 1e-4});
  ASSERT_TRUE(given.metrics.resize(3, given.pos.cols(), 0));
  operating_mode_type_t3 mode = hard_nodes_only();
  mode.optim_level = 0;
  const job result = triangles_of(given, mode);
  ASSERT_EQ(result.error_code, 0);
  EXPECT_NEAR(sizes_at(result, node).x, sloping_size({0.5, 1e-3}), 1e-9);
}

TEST(Background, OneFarLargerThanTheDomainSetsAllSizes) {
  job given = square(12);
  set_metrics(given, [](xy) { return metric_of(0.5, 0.5); });
  // The sloping size is positive at all three corners, namely 0.02, 40.06 and 0.02, although it
  // falls below zero elsewhere in the plane. The background must also override the size of 0.5 set
  // on the boundary.
  add_background_triangle(given, {{500, -1002}, {500, 1000}, {-500, 998}});
  expect_sloping_sizes(triangles_of(given));
}

TEST(Background, MayShareItsNodesWithTheBoundary) {
  job given = bounded_by({polygon({{0, 0}, {1, 0}, {0, 1}}, 0.1)});
  // Only the three corners get a metric. The other boundary nodes get zeros and must take their
  // sizes from the background.
  set_metrics(given, [](xy p) { return p.x + p.y == 0 || p.x == 1 || p.y == 1 ? sloping_metric(p) : tensor{0, 0, 0}; });
  ASSERT_TRUE(given.background_mesh.resize(3, 1));
  // With ten edges on the first leg and 14 on the hypotenuse, the corners are nodes 0, 10 and 24.
  std::ranges::copy(std::array{0U, 10U, 24U}, &given.background_mesh(0, 0));
  expect_sloping_sizes(triangles_of(given));
}

TEST(Background, TheBoundarySetsTheSizesWhereItDoesNotReach) {
  job given = square(10);
  add_background_triangle(given, {{-0.1, -0.1}, {0.75, -0.1}, {-0.1, 0.75}});
  const job result = triangles_of(given);
  EXPECT_NEAR(sizes_at(result, 0).x, 0.06, 1e-9);
  // Node 20 is the corner (1, 1), beyond the line x + y = 0.65 where the background ends, so the
  // boundary spacing of 0.1 holds.
  EXPECT_NEAR(sizes_at(result, 20).x, 0.1, 1e-9);
  EXPECT_GT(result.n_elements, 200U);
}

TEST(Background, AFlatOrClockwiseTriangleIsRefused) {
  // The first triangle has no area, and the second has its corners in clockwise order.
  for (const loop& corners : {loop{{0, 0}, {1, 1}, {2, 2}}, loop{{-1, -1}, {-1, 4}, {4, -1}}}) {
    job given = disc(12);
    add_background_triangle(given, corners);
    job result = given;
    mesher().run(result);
    EXPECT_EQ(result.error_code, error_background_mesh);
    EXPECT_STREQ(result.message, "BACKGROUND MESH IS NOT VALID");
    EXPECT_EQ(outcome_fault(given, {}, result), "");
  }
}

TEST(Background, TheBoundaryTriangulationMayServeAsOne) {
  job given = plate_with_holes(1, 0.08);
  set_metrics(given, [](xy p) { return metric_of(0.05 + 0.2 * p.x * (1 - p.x), 0.05 + 0.2 * p.x * (1 - p.x)); });
  operating_mode_type_t3 mode = raw_triangles();
  mode.boundary_background_flag = true;
  mode.uniform_metric = metric_of(0.01, 0.01);  // to be ignored
  const job coarse = triangles_of(given, hard_nodes_only()), result = triangles_of(given, mode);
  // Without new nodes the loop below would check nothing.
  ASSERT_GT(result.n_nodes, coarse.n_nodes);

  for (unsigned node = coarse.n_nodes; node < result.n_nodes; ++node) {
    double expected = 0;
    for (unsigned e = 0; e < coarse.n_elements; ++e) {
      const auto corner = [&](unsigned i) { return coarse.connectM(i % 3, e); };
      const auto from_node = [&](unsigned i) {
        return point{coarse.pos(0, corner(i)) - result.pos(0, node), coarse.pos(1, corner(i)) - result.pos(1, node)};
      };
      double weighted = 0, total = 0, least = 0;
      for (unsigned i = 0; i < 3; ++i) {
        // Twice the area of the triangle that the node forms with the two other corners, which is
        // the corner's share in linear interpolation once divided by the total.
        const double weight = cross(from_node(i + 1), from_node(i + 2));
        weighted += weight * sizes_at(coarse, corner(i)).x;
        total += weight;
        least = std::min(least, weight);
      }
      // No negative weight means that the node lies in this triangle. On a shared side both
      // triangles give the same value, so it does not matter which comes last; if none matches,
      // expected stays 0 and the check fails.
      if (least > -1e-14) expected = weighted / total;
    }
    ASSERT_NEAR(sizes_at(result, node).x, expected, 1e-9) << "node " << node;
  }
}

}  // namespace
}  // namespace vorn::skerra::support
