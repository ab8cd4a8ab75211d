/*
 * Checks the nodes that the mesher adds inside a domain: their spacing in the metric, the passage
 * to a uniform metric, repulsive points and the limit on nodes. Each test builds a job, runs it
 * through triangles_of and measures the result. Hard nodes keep the lowest ids, so tests tell new
 * nodes from given ones by comparing ids. Several loops carry the previous result along with
 * std::exchange to check that a quantity changes steadily from run to run.
 */
#include "triangle_run.h"

namespace vorn::skerra::support {
namespace {

point step(const job& mesh, unsigned from, unsigned to) {
  return {mesh.pos(0, to) - mesh.pos(0, from), mesh.pos(1, to) - mesh.pos(1, from)};
}

// The metrics of both ends enter, so the length accounts for a size that changes along the edge.
double metric_length(const job& mesh, unsigned a, unsigned b) {
  return metric_vector_length(step(mesh, a, b), metric_at(mesh, a), metric_at(mesh, b));
}

/// Two triangles to a unit square of the metric, and no patch that the front has missed.
void expect_unit_mesh(const job& mesh) {
  ASSERT_EQ(mesh.error_code, 0);
  EXPECT_EQ(mesh.warning_code, 0);
  double metric_area = 0, longest = 0;
  for (unsigned e = 0; e < mesh.n_elements; ++e) {
    const dense1D<unsigned> nodes = mesh.connectM.col(e);
    const double area = cross(step(mesh, nodes[0], nodes[1]), step(mesh, nodes[0], nodes[2])) / 2;
    // The root of the determinant tells how many unit squares of the metric fit into a unit of
    // area; each corner contributes it for a third of the triangle.
    for (const unsigned node : nodes) metric_area += area / 3 * std::sqrt(metric_at(mesh, node).determinant());
  }
  for_each_side(mesh,
                [&](unsigned, unsigned a, unsigned b) { longest = std::max(longest, metric_length(mesh, a, b)); });
  // Triangles of half a unit square give exactly 2, and equilateral ones with unit sides give
  // 2.31, which is still within the tolerance.
  EXPECT_NEAR(mesh.n_elements / metric_area, 2, 0.35);
  EXPECT_LT(longest, 2.3);
}

TEST(Refiner, FillsASquareWithItsGrid) {
  const job result = triangles_of(square(12));
  ASSERT_EQ(result.n_nodes, 13U * 13U);
  for (const double x : result.pos.as_vector()) EXPECT_NEAR(12 * x, std::round(12 * x), 1e-9);
}

TEST(Refiner, FollowsTheMetric) {
  job turning = square(14), with_line = square(16);
  add_background(turning, 8, [](xy p) {
    // The bulge is 0 on the rim and 1 at the centre, where the second size falls to 0.4 / 14.
    const double bulge = 16 * p.x * (1 - p.x) * p.y * (1 - p.y);
    return metric_of(1.0 / 14, (1 - 0.6 * bulge) / 14, p.x + p.y);
  });
  const unsigned first = add_node(with_line, {0.3, 0.4});
  // Node ids are consecutive, so first + k - 1 is the node added just before. The spacing of 0.06
  // is close to the 1 / 16 of the square.
  for (unsigned k = 1; k <= 6; ++k) add_edge(with_line, first + k - 1, add_node(with_line, {0.3 + 0.06 * k, 0.4}));
  for (const auto& [name, given] : {std::pair("disc", disc(60)),
                                    {"holes", plate_with_holes(2, 0.07)},
                                    {"inclusion", inclusion(0.06)},
                                    {"line", with_line},
                                    {"turning", turning}}) {
    SCOPED_TRACE(name);
    expect_unit_mesh(triangles_of(given));
  }
}

TEST(Refiner, AStretchedDomainUnderItsMetricIsMeshedLikeThePlainOne) {
  job plain = l_shape(0.125);
  set_metrics(plain, [](xy) { return metric_of(0.125, 0.125); });
  const job expected = triangles_of(plain);
  for (const xy stretch : {xy{8, 1}, {1, 1000}}) {
    job stretched = plain;
    for (unsigned node = 0; node < plain.pos.cols(); ++node) {
      stretched.pos(0, node) *= stretch.x;
      stretched.pos(1, node) *= stretch.y;
    }
    // Sizes grow by the same factors as the coordinates, so every length in the metric is the same
    // as in the plain domain. The copied metrics must be replaced, or they would still describe
    // the unstretched one.
    set_metrics(stretched, [&](xy) { return metric_of(0.125 * stretch.x, 0.125 * stretch.y); });
    const job result = triangles_of(stretched);
    ASSERT_EQ(result.n_nodes, expected.n_nodes);
    for (unsigned node = 0; node < result.n_nodes; ++node)
      EXPECT_LT(distance({result.pos(0, node) / stretch.x, result.pos(1, node) / stretch.y}, position(expected, node)),
                1e-9);
  }
}

TEST(Refiner, NoNewNodeComesWithinHalfTheSpacingOfAnother) {
  job given = disc(50);
  set_metrics(given, [](xy) { return metric_of(0.125, 0.125); });
  unsigned denser = UINT_MAX;
  for (const double spacing : {1.0, 1.414, 2.4}) {
    SCOPED_TRACE(spacing);
    operating_mode_type_t3 mode = raw_triangles();
    mode.refinement_spacing = spacing;
    const job result = triangles_of(given, mode);
    for_each_side(result, [&](unsigned, unsigned a, unsigned b) {
      // Edges between two given nodes are exempt, as their length is part of the input.
      EXPECT_TRUE(std::max(a, b) < given.pos.cols() || metric_length(result, a, b) > spacing / 2);
    });
    EXPECT_GT(result.n_nodes, given.pos.cols());
    // The exchange returns the count of the previous spacing and stores this one, so the count
    // must fall strictly. UINT_MAX lets the first pass.
    EXPECT_LT(result.n_nodes, std::exchange(denser, result.n_nodes));
  }
}

TEST(Refiner, ALongEdgeThatNoFrontRemovesIsCutIntoUnitPiecesWithinTheBudget) {
  // No row of nodes fits into this strip, and its diagonal is ten units long.
  job given = bounded_by({{{0, 0}, {3, 0}, {3, 0.1}, {0, 0.1}}});
  set_metrics(given, [](xy) { return metric_of(0.3, 0.3); });
  operating_mode_type_t3 mode = raw_triangles();
  // The diagonal of length 3 at size 0.3 gives 10 pieces and thus 9 new nodes. A limit of 8 leaves
  // room for 4 nodes, but the edge gets 4 pieces from 3 nodes; a limit of 5 leaves it whole.
  for (const auto& [limit, pieces] : {std::pair(UINT_MAX, 10U), {8U, 4U}, {5U, 1U}}) {
    mode.nodes_limit = limit;
    const job result = triangles_of(given, mode);
    ASSERT_EQ(result.n_nodes, 4 + pieces - 1);
    for (unsigned node = 4; node < result.n_nodes; ++node) {
      const double place = result.pos(0, node) / 3 * pieces;
      EXPECT_NEAR(place, std::round(place), 1e-9);
    }
  }
}

TEST(Refiner, SizesPassToTheUniformMetricAsFastAsTheBlendAllows) {
  const job given = disc(60);
  for (const xy wanted : {xy{0.05, 0.05}, {0.2, 0.2}, {0.05, 0.1}}) {
    double gentler = 0;  // how far the size at the centre has come
    for (const double blend : {0.02, 0.5}) {
      SCOPED_TRACE(testing::Message() << wanted.x << " x " << wanted.y << ", blend " << blend);
      operating_mode_type_t3 mode = raw_triangles();
      mode.uniform_metric = metric_of(wanted.x, wanted.y);
      mode.uniform_metric_blend = blend;
      const job result = triangles_of(given, mode);
      ASSERT_EQ(result.error_code, 0);
      if (wanted.x < 0.1) expect_unit_mesh(result);  // a row is placed before its sizes grow, so then it is denser

      unsigned centre = 0;
      for (unsigned node = 0; node < result.n_nodes; ++node)
        if (distance(position(result, node), {}) < distance(position(result, centre), {})) centre = node;
      // This is the share of the path from the rim's size to the wanted one: 0 means no change and
      // 1 means that the centre has arrived. It works for growing and shrinking sizes alike.
      const double rim = sizes_at(result, 0).x, way = (sizes_at(result, centre).x - rim) / (wanted.x - rim);
      EXPECT_GT(way, std::exchange(gentler, way));
      // Only the stronger blend reaches the wanted size within the disc.
      EXPECT_EQ(way > 0.999, blend == 0.5);
    }
  }
}

TEST(Refiner, AnUnusableUniformMetricChangesNothing) {
  const job given = disc(30), plain = triangles_of(given);
  // The first tensor has the determinant 400 * 400 - 500 * 500, which is negative, so it is no
  // metric. The second is valid, but its blend is not usable. Both must give exactly the same
  // nodes as a run without them.
  for (const auto& [uniform, blend] : {std::pair(tensor{400, 500, 400}, 0.5), {tensor{400, 0, 400}, DBL_MAX}}) {
    operating_mode_type_t3 mode = raw_triangles();
    mode.uniform_metric = uniform;
    mode.uniform_metric_blend = blend;
    EXPECT_TRUE(std::ranges::equal(triangles_of(given, mode).pos.as_vector(), plain.pos.as_vector()));
  }
}

TEST(Refiner, RepulsivePointsWithAMetricKeepNodesAway) {
  constexpr xy centre{0.5, 0.5};
  for (const double size : {0.0, 0.3}) {
    job given = square(16);
    const unsigned repulsive = add_node(given, centre);
    given.repulsive_points.push_back(repulsive);
    given.repulsive_points.push_back(0);  // a node of the mesh repels nothing
    set_metrics(given, [&](xy p) {
      return size > 0 && distance(p, centre) == 0 ? metric_of(size, size) : tensor{0, 0, 0};
    });
    const job result = triangles_of(given);
    EXPECT_EQ(result.ancestors[repulsive], no_id);
    double clearance = 1;
    // Boundary nodes have lower ids than the repulsive point, so this covers new nodes only.
    for (unsigned node = repulsive + 1; node < result.pos.cols(); ++node)
      clearance = std::min(clearance, distance(position(result, node), centre));
    // The size goes linearly from that of the mesh to that of the point.
    const double expected = size > 0 ? 0.707 * (size - 0.0625) / std::log(size / 0.0625) : 0;
    EXPECT_THAT(clearance, testing::AllOf(testing::Ge(expected), testing::Lt(expected + 0.0625)));
  }
}

TEST(Refiner, TheNodesLimitCountsTheHardNodes) {
  const job given = square(10);  // 40 hard nodes, and 121 in all
  operating_mode_type_t3 mode = raw_triangles();
  for (const unsigned limit : {40U, 41U, 100U, 122U}) {
    mode.nodes_limit = limit;
    const job result = triangles_of(given, mode);
    // A limit of 40 admits no new node, while 122 is never reached and so gives no warning.
    EXPECT_EQ(result.n_nodes, std::min(limit, 121U));
    EXPECT_EQ(result.warning_code, limit < 121 ? warning_nodes_limit : 0);
  }
  // One less than the hard nodes need, which is an error and no longer a warning.
  mode.nodes_limit = 39;
  EXPECT_EQ(triangles_of(given, mode).error_code, error_nodes_limit);
}

TEST(Refiner, AMeshTooLargeForTheIdsIsRefusedUnlessTheLimitCapsIt) {
  // A size of 1e-6 already asks for about 2e12 triangles, beyond any 32-bit id. At 1e-100 the
  // metric's entries are 1e200, and their product overflows a double.
  for (const double size : {1e-6, 1e-30, 1e-100}) {
    SCOPED_TRACE(size);
    operating_mode_type_t3 mode = raw_triangles();
    mode.uniform_metric = metric_of(size, size);
    const job given = square(6);
    EXPECT_EQ(triangles_of(given, mode).error_code, error_memory);
    mode.nodes_limit = 30;
    const job capped = triangles_of(given, mode);
    EXPECT_EQ(capped.warning_code, warning_nodes_limit);
    EXPECT_EQ(capped.n_nodes, 30U);
  }
}

}  // namespace
}  // namespace vorn::skerra::support
