/*
 * Checks the filling of four-sided loops with regular grids, the spreading of metrics over them,
 * the cutting of quadrilaterals and the interpolation of metrics inside triangles. The grid tests
 * build a rim from a formula for its nodes and let the mesher append the inner nodes after them.
 * Metrics are spread in a later step, which needs those inner nodes in place and takes one metric
 * for each rim node. Most expected values follow from the formula, so they can be worked out by
 * hand.
 */
#include "platform/fennix2d.h"

#include <gmock/gmock.h>

#include "kernel/arrays/array_routines.h"
#include "kernel/geometry/shape_quality.h"
#include "kernel/topology/mesh_topology.h"
#include "support/samples.h"

namespace vorn::fennix2d {
namespace {

using skerra::samples::mismatch;
using skerra::samples::stretched;
using testing::ElementsAre;

/// The rim of the `m` x `n` grid whose node (i, j) lies at `place(i, j)`.
struct rim {
  std::vector<point> coords;
  // Closed: the first node is repeated at the end, which makes 2 * (m + n) + 1 entries.
  std::vector<unsigned> nodes;
  four_sided_loop loop;

  // Walks along row 0, up column m, back along row n and down column 0. Each stretch leaves its
  // last corner to the next, so none is stored twice: 3 x 2 cells give 3 + 2 + 3 + 2 = 10 nodes.
  rim(unsigned m, unsigned n, auto place) {
    for (unsigned i = 0; i < m; ++i) coords.push_back(place(i, 0));
    for (unsigned j = 0; j < n; ++j) coords.push_back(place(m, j));
    for (unsigned i = m; i > 0; --i) coords.push_back(place(i, n));
    for (unsigned j = n; j > 0; --j) coords.push_back(place(0, j));
    nodes = skerra::identity_map(coords.size());
    nodes.push_back(0);
    // Set last, when the list of nodes is complete. Only n is passed, since m follows from the
    // length of the loop.
    loop = {nodes, n};
  }
};

// The steps grow along both directions, but opposite sides are graded alike.
point graded(double i, double j) { return {i * i + std::pow(2, j), std::pow(2, j)}; }

// Positive quality rules out folded elements, and the free edges must be exactly the rim's, in its
// direction. Together they show that the loop is filled without gaps.
template <class Element>
void expect_filled(const rim& domain, const std::vector<Element>& elements) {
  for (const Element& e : elements) EXPECT_GT(skerra::shape_quality(domain.coords, e), 0);
  std::vector<Element> neighbors;
  skerra::build_neighbors(elements, domain.coords.size(), neighbors);
  std::vector<skerra::edge> boundary;
  for (unsigned k = 1; k < domain.nodes.size(); ++k) boundary.push_back({domain.nodes[k - 1], domain.nodes[k]});
  EXPECT_THAT(skerra::free_edges(elements, neighbors), testing::UnorderedElementsAreArray(boundary));
}

TEST(MappedGrid, FillsABentLoopWithUnevenSides) {
  for (const auto& [m, n] : {std::pair(1u, 1u), {1, 4}, {3, 1}, {5, 8}}) {
    // The radius runs from 1 to 2 and the angle from 0 to 1. The exponents vary across the grid,
    // so opposite sides are spaced differently.
    const auto arch = [m = m, n = n](double i, double j) {
      const double radius = 1 + std::pow(i / m, 1 + j / n), angle = std::pow(j / n, 1.5 - 0.5 * i / m);
      return radius * point{std::cos(angle), std::sin(angle)};
    };
    rim domain(m, n, arch);
    expect_filled(domain, mesh_struct_Q4(domain.coords, domain.loop).value());
    EXPECT_EQ(domain.coords.size(), (m + 1) * (n + 1));
    for (const int pattern : {0, 1, 2})
      expect_filled(domain, mesh_struct_T3(domain.coords, domain.loop, pattern).value());
  }
}

TEST(MappedGrid, CarriesTheSpacingOfTheSidesInside) {
  // Straight lines between the nodes of opposite sides, which are graded in opposite ways.
  rim domain(2, 2, [](unsigned i, unsigned j) {
    return point{i == 1 ? 1 + 4.0 * j : 5.0 * i, j == 1 ? 2 + 2.5 * i : 5.0 * j};
  });
  ASSERT_TRUE(mesh_struct_Q4(domain.coords, domain.loop));
  // The lines are x = 1 + 0.8 y, from (1, 0) to (9, 10), and y = 2 + 0.5 x, from (0, 2) to (10,
  // 7). They cross at x = 2.6 / 0.6 = 13/3 and y = 25/6.
  EXPECT_LT(norm(domain.coords.back() - point{13.0 / 3, 25.0 / 6}), 1e-12);
}

TEST(MappedGrid, RefusesALoopWithoutSuchSides) {
  rim domain(3, 2, graded);
  const std::span<const unsigned> nodes = domain.nodes;
  // The loop has 10 sides, so n = 0 leaves one pair of sides empty and n = 5 the other. Nine nodes
  // do not close, and the last loop is empty. A refusal must add no nodes.
  for (const four_sided_loop loop : {four_sided_loop{nodes, 0}, {nodes, 5}, {nodes.first(9), 2}, {{}, 1}})
    EXPECT_FALSE(mesh_struct_Q4(domain.coords, loop));
  EXPECT_EQ(domain.coords.size(), 10u);
}

TEST(MappedGrid, MetricsFollowTheRimAndAreAlwaysValid) {
  rim domain(4, 5, graded);
  mesh_struct_Q4(domain.coords, domain.loop);
  // The exponents are linear in the position and the axes fixed, so interpolation can reproduce
  // the field almost exactly.
  const auto field = [](point p) { return stretched(std::exp(0.1 * p.x), std::exp(-0.05 * p.y), 0.6); };
  std::vector<metric> metrics;
  for (unsigned node = 0; node < 18; ++node) metrics.push_back(field(domain.coords[node]));
  metrics_struct(domain.coords, domain.loop, metrics);
  ASSERT_EQ(metrics.size(), domain.coords.size());
  for (unsigned node = 18; node < metrics.size(); ++node)
    EXPECT_LT(mismatch(field(domain.coords[node]), metrics[node]), 1e-8);

  skerra::samples::source random;
  // Cuts the list back to the 18 rim nodes, 2 * (4 + 5), as the next call expects.
  metrics.resize(18);
  for (metric& m : metrics) m = random.metric_up_to(1000);
  // Even a zero metric on the rim must not spoil those inside.
  metrics[3] = {};
  metrics_struct(domain.coords, domain.loop, metrics);
  EXPECT_TRUE(std::all_of(metrics.begin() + 18, metrics.end(), skerra::is_positive_definite));
}

TEST(Fennix2d, SplittingTakesTheBetterDiagonalAndNeverFolds) {
  const std::vector<point> coords{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.4, 0.4}};
  std::vector<triangle> halves;
  // The halves of successive calls pile up in one list, so the check at the end also shows that
  // the refused one added nothing.
  const auto split = [&](const mixed_element& quad, double stretch_angle) {
    return split_Q4_into_T3(coords, std::vector(5, stretched(3, 1, stretch_angle)), quad, halves);
  };
  EXPECT_TRUE(split({0, 1, 2, 3}, 0.8));
  EXPECT_TRUE(split({0, 1, 2, 3}, -0.8));
  // Node 4 makes this corner reflex. The metric would favour the diagonal from 1 to 3, as in the
  // line before, but that would fold a half, so 0 to 4 has to be taken.
  EXPECT_TRUE(split({0, 1, 4, 3}, -0.8));
  // The sides cross each other, so neither diagonal gives two upright halves.
  EXPECT_FALSE(split({0, 1, 3, 2}, 0));
  EXPECT_THAT(halves, ElementsAre(triangle{0, 1, 2}, triangle{0, 2, 3}, triangle{0, 1, 3}, triangle{1, 2, 3},
                                  triangle{0, 1, 4}, triangle{0, 4, 3}));
}

TEST(Fennix2d, MetricsReachOnlyTheListedNodesInsideTheTriangles) {
  const std::vector<point> coords{{0.25, 0.5}, {0, 0}, {2, 2}, {1, 0}, {0.1, 0.1}, {0, 1}};
  // Node 0 has weights 1/4, 1/4 and 1/2 in the triangle, giving 1/4 + 5/4 + 3/2 = 3. Node 2 is
  // listed but lies outside, node 4 lies inside but is not listed, and both must stay zero.
  std::vector<metric> metrics{{}, metric::isotropic(1), {}, metric::isotropic(5), {}, metric::isotropic(3)};
  interpolate_metrics(coords, {{1, 3, 5}}, std::vector{0u, 2u}, metrics);
  EXPECT_LT(mismatch(metric::isotropic(3), metrics[0]), 1e-12);
  EXPECT_TRUE(is_zero_metric(metrics[2]) && is_zero_metric(metrics[4]));
}

}  // namespace
}  // namespace vorn::fennix2d
