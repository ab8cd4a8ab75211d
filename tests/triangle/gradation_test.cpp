/*
 * Checks how sizes are graded over a mesh: the one-dimensional searches for a minimum, the metric
 * given to a new node, the cap on density between neighboring triangles and the estimate of the
 * element count. Apart from the searches, each test first fills a mesh_core_t3 through load_grid,
 * whose uniform sizes make the expected values computable by hand.
 */
#include "triangle/gradation.h"

#include "triangle/minimize.h"
#include "triangle_run.h"

namespace vorn::skerra::support {
namespace {

/// The triangles of the unit square cut `n` x `n`, with size 1 / `n` everywhere.
void load_grid(unsigned n, mesh_core_t3& mesh) {
  const job grid = triangles_of(square(n));
  mesh.assign_nodes(columns_of<point>(grid.pos), columns_of<metric>(grid.metrics));
  mesh.assign_elements(columns_of<triangle>(grid.connectM), entries_of(grid.colors));
}

TEST(Gradation, TheSearchesFindAMinimumInsideAndAtEitherEnd) {
  for (const double target : {-1.0, 0.03, 0.5, 0.77, 2.0}) {
    const auto f = [&](double t) { return std::abs(t - target); };
    // The sampled search supplies the bracket that the second one narrows. A target outside the
    // range must end at the nearer limit, as 2 does at 1.
    EXPECT_NEAR(minimize_bracketing(f, minimize_sampled(f, {0, 1}, 6), 1e-3).t, std::clamp(target, 0.0, 1.0), 1e-3);
  }
}

TEST(Gradation, ANewNodeGoesAsFarAsItsNearestFixedNeighborsAllow) {
  for (const double wanted : {0.01, 0.52, 5.0}) {
    mesh_core_t3 mesh;
    load_grid(2, mesh);
    const std::vector<metric> before = mesh.metrics;
    // The eight boundary nodes come first, so the only inner node has the id 8.
    constexpr unsigned centre = 8;
    constexpr double blend = 0.2;
    region_grader(mesh).grade_region_metrics(identity_map(mesh.element_count()), {{centre}},
                                             {{1 / (wanted * wanted), 0, 1 / (wanted * wanted)}, blend});

    // This is 0.182 * 0.5 = 0.091, so a wanted size of 0.01 ends at 0.409, 5 ends at 0.591, and
    // 0.52 is kept.
    const double reach = std::log1p(blend) * 0.5;  // of the size, over half the square
    EXPECT_NEAR(1 / std::sqrt(mesh.metrics[centre].m11), std::clamp(wanted, 0.5 - reach, 0.5 + reach), 0.01);
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + centre, mesh.metrics.begin()));
    for (const unsigned e : mesh.live_elements()) EXPECT_EQ(mesh.qualities[e], mesh.element_quality(mesh.connect[e]));
  }
}

TEST(Gradation, OneSparseTriangleCapsTheDensityOfAllOthers) {
  mesh_core_t3 mesh;
  load_grid(4, mesh);
  std::vector<double> values(mesh.element_count(), 1e6);
  values[5] = 1;
  grade_element_sizes(mesh, 1.6, values);
  EXPECT_EQ(values[5], 1);
  for (const unsigned e : mesh.live_elements()) {
    double sparsest = DBL_MAX;
    for (const unsigned other : mesh.neighbors[e])
      if (other != no_id) sparsest = std::min(sparsest, values[other]);
    // Each triangle is held to 1.6 times its sparsest neighbor, so the values go 1, 1.6, 2.56 and
    // so on outwards from triangle 5.
    EXPECT_NEAR(values[e], e == 5 ? 1 : 1.6 * sparsest, 1e-6);
  }
}

TEST(Gradation, TheEstimateLiesBetweenThoseOfTheNodesAndOfTheUniformMetric) {
  mesh_core_t3 mesh;
  load_grid(10, mesh);
  const metric fine{1600, 0, 1600};
  EXPECT_EQ(estimate_element_count(mesh, {}), 231);  // 400 / sqrt(3)
  EXPECT_EQ(estimate_element_count(mesh, {{fine, 50}}), 3695);
  EXPECT_EQ(estimate_element_count(mesh, {{fine, std::log(2.0)}}), (231 + 3695) / 2);
  // The uniform metric alone would ask for about 2 triangles, but the estimate stays at the 10 *
  // 10 * 2 that exist.
  EXPECT_EQ(estimate_element_count(mesh, {{metric::euclidean(), 50}}), 200);
}

}  // namespace
}  // namespace vorn::skerra::support
