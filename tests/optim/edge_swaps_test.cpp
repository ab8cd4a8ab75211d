/*
 * Tests edge swaps on convex or deliberately dented polygons that load_fan cuts into triangles
 * from corner 0. A swap is judged by the ratio of qualities in the metric, and swap_pass repeats
 * swaps whose ratio exceeds its threshold. The cases cover the choice of diagonal, swaps that must
 * be refused, and a full pass with a hard edge.
 */
#include "optim/edge_swaps.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vorn::skerra {
namespace {

// Just above 1, so that rounding alone does not count as a gain.
constexpr double any_gain = 1.000001;

/// A convex polygon, triangulated as a fan around its first corner.
void load_fan(std::vector<point> corners, const metric& tensor, mesh_core_t3& mesh) {
  const auto n = static_cast<unsigned>(corners.size());
  std::vector<triangle> fan;
  // Corners 0, k and k + 1 give n - 2 triangles, with the orientation of the polygon.
  for (unsigned k = 1; k + 1 < n; ++k) fan.push_back({0, k, k + 1});
  mesh.assign_nodes(std::move(corners), std::vector(n, tensor));
  mesh.assign_elements(fan, std::vector(n - 2, 1U));
  mesh.update_qualities();
}

TEST(EdgeSwaps, TheMetricChoosesTheDiagonal) {
  // The diagonals measure 4 along x and 2 along y, so the swap to 1-3 pays. With 16 as the y entry
  // the second one measures 8, and 0-2 stays.
  for (const auto& [tensor, swaps] : {std::pair(metric{1, 0, 1}, 1U), {metric{1, 0, 16}, 0U}}) {
    mesh_core_t3 mesh;
    load_fan({{-2, 0}, {0, -1}, {2, 0}, {0, 1}}, tensor, mesh);
    EXPECT_EQ(swap_pass(mesh, 1), 0U);
    EXPECT_EQ(swap_pass(mesh, any_gain), swaps);
    EXPECT_EQ(mesh.find_edge({1, 3}).element != no_id, swaps == 1);
  }
}

TEST(EdgeSwaps, NoSwapFlattensOrFoldsATriangle) {
  // At 0 the first corner lies on the line from 1 to 3, so the swap would leave a flat triangle.
  // At 0.5 it lies beyond that line and the triangle would fold over.
  for (const double x : {0.0, 0.5}) {
    mesh_core_t3 mesh;
    load_fan({{x, 0}, {0, -1}, {2, 0}, {0, 1}}, metric::euclidean(), mesh);
    const std::vector<triangle> before = mesh.connect;
    EXPECT_EQ(evaluate_swap(mesh, mesh.find_edge({0, 2})).quality_ratio, 0);
    EXPECT_FALSE(swap_shared_edge_t3(mesh, mesh.find_edge({0, 2})));
    EXPECT_EQ(mesh.connect, before);
  }
}

TEST(EdgeSwaps, APassLeavesNothingToGainButAtHardEdges) {
  constexpr edge hard{0, 17};
  std::vector<point> corners;
  // The last angle is 0.155 * 39 = 6.045, less than a full turn, so the corners go round the
  // ellipse once without overlap.
  for (unsigned k = 0; k < 40; ++k) corners.push_back({3 * std::cos(0.155 * k), std::sin(0.155 * k)});
  mesh_core_t3 mesh;
  load_fan(corners, metric::euclidean(), mesh);
  mesh.hard_entities.init({}, {{hard}}, hard_entity_set::sides::ignored);
  const double area = mesh.area();

  EXPECT_GT(swap_pass(mesh, any_gain), 10U);
  EXPECT_TRUE(mesh.holds_invariants());
  EXPECT_NEAR(mesh.area(), area, 1e-12);
  EXPECT_NE(mesh.find_edge(hard).element, no_id);
  // Exact equality: the qualities stored during the swaps must match a fresh computation.
  for (const unsigned e : mesh.live_elements()) EXPECT_EQ(mesh.qualities[e], mesh.element_quality(mesh.connect[e]));
  EXPECT_EQ(swap_pass(mesh, any_gain), 0U);
}

}  // namespace
}  // namespace vorn::skerra
