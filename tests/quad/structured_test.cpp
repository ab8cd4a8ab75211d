/*
 * Checks when the mesher lays a structured grid over a domain with four sides, when that grid is
 * kept, dropped or brought back, and how the combination of triangles into quadrilaterals obeys
 * its weight and its quality limit. The run helper executes a job, counts the grids from the
 * messages that the mesher displays, validates the mesh and returns both. A positive count says
 * only that a grid was built, so the tests look at element counts or areas to learn which mesh was
 * returned.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "support/domains.h"
#include "support/mesh_validator.h"

namespace vorn::skerra {
namespace {

using namespace support;

struct outcome {
  job mesh;
  unsigned grids_built = 0;
};

outcome run(const job& given, mesher::operating_mode_type mode = {}) {
  outcome result{given};
  // The callback captures nothing and reaches the counter through this pointer, so result must
  // stay in place until the run is over. The message is compared whole, with its line break.
  mode.user_pointer = &result;
  mode.display_fn = [](void* user, unsigned, const char* text) {
    if (std::string(text) == "(structured mesh)\n") ++static_cast<outcome*>(user)->grids_built;
  };
  mesher(mode).run(result.mesh);
  EXPECT_EQ(mesh_fault(given, mode, result.mesh), "");
  return result;
}

job square_under(metric_function field) {
  job given = square(6);
  add_background(given, 4, field);
  return given;
}

TEST(StructuredMesh, ASquareGetsPerfectCellsWhicheverWayItsBoundaryRuns) {
  const loop outline = rectangle({0, 0}, {1, 1}, 0.05);
  for (const int orientation : {1, -1}) {
    const job mesh = run(bounded_by({orientation > 0 ? outline : reversed(outline)})).mesh;
    // A spacing of 0.05 cuts each side into 20, and 20 * 20 = 400.
    EXPECT_EQ(mesh.n_quads, 400U);
    EXPECT_NEAR(mesh.qmin, 1, 1e-9);
    EXPECT_NEAR(mesh.area, 1, 1e-12);
    EXPECT_EQ(mesh.orientation, orientation);
  }
}

TEST(StructuredMesh, GradedSidesOfOddCountsAreJoinedByStraightLines) {
  const std::vector<double> xs{0, 1, 2.5, 4.5, 7, 10}, ys{0, 3, 5, 6};
  loop outline;
  // Each of these four loops stops one node short of its side's end, because the next side begins
  // with that corner. This gives 5 + 3 + 5 + 3 = 16 nodes without a repeated one.
  for (unsigned i = 0; i < 5; ++i) outline.push_back({xs[i], 0});
  for (unsigned j = 0; j < 3; ++j) outline.push_back({10, ys[j]});
  for (unsigned i = 5; i > 0; --i) outline.push_back({xs[i], 6});
  for (unsigned j = 3; j > 0; --j) outline.push_back({0, ys[j]});
  mesher::operating_mode_type unsmoothed;
  // Positions are compared only without optimization, which may move inner nodes off the straight
  // lines.
  unsmoothed.optim_level = 0;
  for (const loop& directed : {outline, reversed(outline)}) {
    EXPECT_EQ(run(bounded_by({directed})).mesh.n_quads, 15U);
    const job mesh = run(bounded_by({directed}), unsmoothed).mesh;
    // Five by three cells have 6 * 4 = 24 nodes, and each must lie on a line of both directions.
    ASSERT_EQ(mesh.n_nodes, 24U);
    const auto among = [](const std::vector<double>& lines, double value) {
      return std::ranges::any_of(lines, [&](double line) { return std::abs(line - value) < 1e-9; });
    };
    for (unsigned node = 0; node < 24; ++node)
      EXPECT_TRUE(among(xs, mesh.pos(0, node)) && among(ys, mesh.pos(1, node)));
  }
}

TEST(StructuredMesh, IsNotTriedAgainstTheSettingsOrOverOtherNodes) {
  mesher::operating_mode_type unstructured, unrefined;
  unstructured.structured_flag = false;
  unrefined.refine_flag = unrefined.all_quad_flag = false;
  EXPECT_EQ(run(square(4), unstructured).grids_built, 0U);
  EXPECT_EQ(run(square(4), unrefined).grids_built, 0U);

  job isolated = square(4), repulsive = square(4), looped = square(4);
  isolated.isolated_nodes.push_back(add_node(isolated, {0.4, 0.45}));
  repulsive.repulsive_points.push_back(add_node(repulsive, {0.4, 0.45}));
  // The square has nodes 0 to 15, so the added node is 16 and the edge joins it to itself.
  add_edge(looped, 16, add_node(looped, {0.4, 0.45}));
  for (const job& given : {isolated, repulsive, looped}) EXPECT_EQ(run(given).grids_built, 0U);
}

TEST(StructuredMesh, AGridThatFoldsGivesWayToTheFreeMesh) {
  // A thin bent strip whose outer nodes run ahead of the inner ones, so that the lines between them leave it.
  constexpr unsigned n = 40;
  const auto polar = [](double radius, double angle) { return xy{radius * std::cos(angle), radius * std::sin(angle)}; };
  loop outline;
  // The outer nodes run ahead by up to 0.16 halfway along, more than two steps of 3 / 40 = 0.075,
  // and by nothing at either end, where the sine vanishes.
  for (unsigned i = 0; i <= n; ++i)
    outline.push_back(polar(1.008, 3.0 * i / n + 0.16 * std::sin(std::numbers::pi * i / n)));
  for (unsigned i = 0; i <= n; ++i) outline.push_back(polar(1, 3.0 * (n - i) / n));
  mesher::operating_mode_type mode;
  mode.all_quad_flag = false;
  for (const loop& directed : {outline, reversed(outline)}) {
    const auto [mesh, grids_built] = run(bounded_by({directed}), mode);
    // One grid was built, but the returned mesh has to cover the strip exactly, whichever way the
    // outline ran.
    EXPECT_EQ(grids_built, 1U);
    EXPECT_NEAR(mesh.area, enclosed_area(bounded_by({outline})), 1e-12);
  }
}

TEST(StructuredMesh, UnderABackgroundThatItFitsItTakesItsMetrics) {
  const auto [mesh, grids_built] = run(square_under([](xy) { return metric_of(0.18, 0.18); }));
  EXPECT_EQ(grids_built, 1U);
  EXPECT_EQ(mesh.n_quads, 36U);
  // The last node is one that the mesher added, so its metric shows that the background was
  // followed.
  EXPECT_NEAR(mesh.metrics(0, mesh.n_total_nodes - 1), 1 / (0.18 * 0.18), 1e-9);
}

TEST(StructuredMesh, UnderABackgroundThatItDoesNotFitItLosesToTheFreeMesh) {
  const job given = square_under([](xy) { return metric_of(0.02, 0.02); });
  mesher::operating_mode_type mode;
  mode.all_quad_flag = false;
  // With this weight at 0, the good shape of the grid's cells earns them nothing.
  mode.shape_weight = 0;
  const auto [mesh, grids_built] = run(given, mode);
  EXPECT_EQ(grids_built, 1U);
  // The grid would have 6 * 6 cells, so this many elements can only come from the free mesh.
  EXPECT_GT(mesh.n_elements, 1000U);
}

TEST(StructuredMesh, APoorGridComesBackIfTheFreeMeshIsPoorerStill) {
  job given = bounded_by({polygon({{0, 0}, {1, 0}, {1.6, 0.8}, {0.6, 0.8}}, 0.25)});
  add_background(given, 2, [](xy) { return metric_of(2, 2); });
  for (const bool all_quad : {true, false}) {
    mesher::operating_mode_type mode;
    mode.all_quad_flag = all_quad;
    const auto [mesh, grids_built] = run(given, mode);
    // The grid is built once as a first attempt and again after the free mesh has proved poorer.
    EXPECT_EQ(grids_built, 2U);
    EXPECT_EQ(mesh.n_quads, 16U);
    // All sides have length 1 and four edges of 0.25, so the 16 cells have 3 * 3 = 9 inner nodes.
    EXPECT_EQ(mesh.n_total_nodes, given.pos.cols() + 9);
  }
}

TEST(Combination, TheQuadWeightDecidesHowManyTrianglesStay) {
  mesher::operating_mode_type mode;
  mode.all_quad_flag = false;
  const job dominant = run(inclusion(0.08), mode).mesh;
  EXPECT_GT(dominant.area_quads, 0.85);
  mode.quad_weight = 0;
  EXPECT_LT(run(inclusion(0.08), mode).mesh.area_quads, 0.15);
}

TEST(Combination, NoQuadrilateralStaysBelowTheLeastQualityAskedFor) {
  job given = inclusion(0.1);
  set_metrics(given, [](xy p) { return metric_of(0.14, 0.08, p.x); });
  mesher::operating_mode_type mode;
  mode.all_quad_flag = false;
  for (const double least : {0.7, 1.0}) {
    mode.min_quad_quality = least;
    const job mesh = run(given, mode).mesh;
    EXPECT_EQ(mesh.n_subdomains, 2U);
    // At 0.7 some quadrilaterals must remain, while a limit of 1 admits only perfect ones, and
    // this stretched metric that turns with x yields none.
    EXPECT_EQ(mesh.n_quads > 0, least < 1);
    for (unsigned e = 0; e < mesh.n_quads; ++e) EXPECT_GE(mesh.shape_qualities[e], least - 1e-12);
  }
  // The limit is still 1 from the last round, yet asking for quadrilaterals only must leave no
  // triangle.
  mode.all_quad_flag = true;
  EXPECT_EQ(run(given, mode).mesh.n_triangles, 0U);
}

}  // namespace
}  // namespace vorn::skerra
