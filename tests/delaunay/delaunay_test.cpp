#include <gtest/gtest.h>

#include <numbers>
#include <random>

#include "delaunay/delaunay_mgr.h"
#include "kernel/arrays/array_routines.h"
#include "support/domains.h"
#include "support/mesh_validator.h"
#include "support/samples.h"

namespace vorn::skerra {
namespace {

using samples::stretched;
using support::job;

std::vector<point> random_points(std::size_t count) {
  std::mt19937 random(7);
  const auto draw = [&] { return static_cast<double>(random()) * 0x1p-32; };
  std::vector<point> points(count);
  for (point& p : points) p = {draw(), draw()};
  return points;
}

/// (`n` + 1) x (`n` + 1) points on the unit square.
std::vector<point> grid_points(unsigned n) {
  std::vector<point> points;
  for (unsigned j = 0; j <= n; ++j)
    for (unsigned i = 0; i <= n; ++i) points.push_back({1.0 * i / n, 1.0 * j / n});
  return points;
}

void triangulate(delaunay_mgr& mesh, std::vector<point> points, std::vector<metric> metrics = {},
                 delaunay_mgr::enclosure how = {10, false}) {
  job codes;
  mesh.hard_entities.init(identity_map(points.size()), {}, hard_entity_set::sides::ignored);
  mesh.assign_nodes(std::move(points), std::move(metrics));
  mesh.triangulate_hard_nodes(how, message_handler({}, codes, 0, 1));
  ASSERT_EQ(codes.error_code, 0);
}

/// With sound links, positive triangles in the right number tile the box.
void expect_tiling(const delaunay_mgr& mesh) {
  EXPECT_TRUE(mesh.holds_invariants());
  EXPECT_EQ(mesh.element_count(), 2 * mesh.count_used_nodes() - 6);
  for (unsigned e = 0; e < mesh.element_count(); ++e) {
    ASSERT_GT(twice_area(mesh.coords, mesh.connect[e]), 0);
    ASSERT_EQ(mesh.qualities[e], mesh.element_quality(mesh.connect[e]));
  }
}

/// The distance of `p` from the circumcentre in units of the radius, after mapping the plane so that `m` is Euclidean.
double distance_by_circumcentre(const std::array<point, 3>& corners, point p, const metric& m) {
  const auto mapped = [&](point q) {
    q = q - corners[0];
    return point{(m.m11 * q.x + m.m12 * q.y) / std::sqrt(m.m11), std::sqrt(m.determinant() / m.m11) * q.y};
  };
  const point u = mapped(corners[1]), v = mapped(corners[2]);
  const point centre =
      0.5 / cross(u, v) *
      point{v.y * squared_norm(u) - u.y * squared_norm(v), u.x * squared_norm(v) - v.x * squared_norm(u)};
  return norm(mapped(p) - centre) / norm(centre);
}

/// Over all triangles between the first `count` nodes, and all of these nodes.
unsigned count_nodes_in_circles(const delaunay_mgr& mesh, unsigned count, const metric& m) {
  unsigned inside = 0;
  for (const triangle& nodes : mesh.connect)
    for (unsigned node = 0; node < count && std::ranges::max(nodes) < count; ++node)
      inside += distance_by_circumcentre(at_corners<3>(mesh.coords, nodes), mesh.coords[node], m) < 1 - 1e-9;
  return inside;
}

TEST(Delaunay, TheIncircleDistanceIsTheMeanOverFourMetrics) {
  mesh_core_t3 mesh;
  const std::vector<metric> metrics{stretched(3, 1, 0.4), stretched(8, 1, 2), {}, metric::isotropic(5)};
  for (const point p : random_points(20)) {
    mesh.assign_nodes({{0.2, 0.3}, {0.7, 0.1}, {0.5, 0.8}, p}, metrics);
    double product = 1;
    for (const metric& m : metrics)
      product *= distance_by_circumcentre(at_corners<3>(mesh.coords, triangle{0, 1, 2}), p,
                                          is_zero_metric(m) ? metric::euclidean() : m);
    EXPECT_NEAR(incircle_distance(mesh, {0, 1, 2}, 3) / (product * product), 1, 1e-9);
    EXPECT_LT(incircle_distance(mesh, {0, 2, 1}, 3), 1) << "an inverted triangle always makes way";
  }
}

TEST(Delaunay, LeavesTheCirclesOfRandomPointsEmpty) {
  delaunay_mgr mesh;
  triangulate(mesh, random_points(300), {}, {.factor = 2, .auxiliary_nodes = true});
  expect_tiling(mesh);
  EXPECT_EQ(mesh.count_used_nodes(), 300 + 4 + 3);
  EXPECT_EQ(count_nodes_in_circles(mesh, 307, metric::euclidean()), 0);
}

TEST(Delaunay, LeavesTheEllipsesOfAStretchedMetricEmpty) {
  // The corners of the box have no metric, so a frame keeps them away from the points that count.
  const metric m = stretched(4, 1, 0.5);
  std::vector<point> points = random_points(200);
  for (const point p : grid_points(12)) points.push_back(6 * p - point{2.51, 2.52});
  delaunay_mgr mesh;
  triangulate(mesh, points, std::vector(points.size(), m));
  expect_tiling(mesh);
  EXPECT_EQ(count_nodes_in_circles(mesh, 200, m), 0);
  EXPECT_GT(count_nodes_in_circles(mesh, 200, metric::euclidean()), 100);
}

TEST(Delaunay, CorrectsTheCavitiesOfMetricsThatDisagree) {
  std::vector<metric> metrics;
  for (const point p : random_points(3000)) metrics.push_back(stretched(1 + 300 * p.x, 1, 1000 * p.y));
  delaunay_mgr mesh;
  triangulate(mesh, random_points(3000), metrics);
  expect_tiling(mesh);
  EXPECT_TRUE(mesh.conflicting_entities.nodes.empty());
}

TEST(Delaunay, ACavityNeverSwallowsANode) {
  // So close to the centre, a node lies on all circles through it to within the tolerance.
  for (const support::xy direction : support::circle({0, 0}, 1, 7)) {
    delaunay_mgr mesh;
    triangulate(mesh, grid_points(2));
    const unsigned node = mesh.add_node({point{0.5, 0.5} + 3e-12 * point{direction.x, direction.y}, {}});
    EXPECT_FALSE(mesh.locate_and_insert(node).empty());
    EXPECT_TRUE(mesh.is_used(4));
    expect_tiling(mesh);
  }
}

TEST(Delaunay, NamesOneOfEachPairOfRepeatedNodes) {
  std::vector<point> points = random_points(50);
  points.insert(points.end(), {points[3], points[17]});
  delaunay_mgr mesh;
  triangulate(mesh, points);
  expect_tiling(mesh);
  ASSERT_EQ(mesh.conflicting_entities.nodes.size(), 2);
  for (const unsigned node : mesh.conflicting_entities.nodes) EXPECT_FALSE(mesh.is_used(node));
  EXPECT_NE(mesh.is_used(3), mesh.is_used(50));
  EXPECT_NE(mesh.is_used(17), mesh.is_used(51));
}

TEST(Delaunay, KeepsHardEdgesOnlyWhileRefining) {
  for (const bool refining : {false, true}) {
    delaunay_mgr mesh;
    triangulate(mesh, {{-1, 0}, {1, 0}, {0, 1.5}, {0, -1.5}});
    const edge hard{0, 1};
    mesh.hard_entities.add_edges({&hard, 1}, hard_entity_set::sides::ignored);
    mesh.refining = refining;
    EXPECT_EQ(mesh.locate_and_insert(mesh.add_node({{0.1, 0.1}, {}})).size(), refining ? 3 : 4);
    EXPECT_EQ(mesh.find_edge(hard).element != no_id, refining);
    EXPECT_EQ(mesh.locate_and_insert(mesh.add_node({{-0.5, 0}, {}})).empty(), refining) << "a node on the edge";
    expect_tiling(mesh);
  }
}

TEST(Delaunay, AnInsertionWithinATriangleNeedsThatTriangleToGo) {
  delaunay_mgr mesh;
  triangulate(mesh, grid_points(4));
  const unsigned node = mesh.add_node({{0.1, 0.05}, {}});
  const std::vector<triangle> before = mesh.connect;
  std::vector<triangle> replaced;
  EXPECT_TRUE(mesh.insert_node_within(node, mesh.find_edge({18, 19}).element, replaced).empty());
  EXPECT_EQ(mesh.connect, before);

  const unsigned seed = mesh.find_edge({0, 1}).element;
  const std::size_t added = mesh.insert_node_within(node, seed, replaced).size();
  EXPECT_EQ(added, replaced.size() + 2);
  EXPECT_TRUE(contains(replaced, before[seed]));
  expect_tiling(mesh);
}

TEST(Delaunay, BasicMode2FillsTheHullOfDegenerateSets) {
  std::vector<point> circle, repeated = grid_points(5), far_away = grid_points(8);
  for (const auto [x, y] : support::circle({0, 0}, 1, 60)) circle.push_back({x, y});
  for (const point p : grid_points(5)) repeated.push_back(p);
  for (point& p : far_away) p = p + point{1e6, -1e7};
  const struct {
    const char* name;
    std::vector<point> points;
    unsigned triangles;
    double area;
  } cases[] = {
      {"grid", grid_points(15), 450, 1},
      {"circle", circle, 58, 30 * std::sin(std::numbers::pi / 30)},
      {"repeated", repeated, 50, 1},
      {"far away", far_away, 128, 1},
      {"three", {{0, 0}, {0, 1}, {1, 0}}, 1, 0.5},
      {"collinear", {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, 0, 0},
      {"coincident", {{2, 2}, {2, 2}, {2, 2}}, 0, 0},
      {"none", {}, 0, 0},
  };
  for (const auto& [name, points, triangles, area] : cases)
    for (const bool strict : {false, true}) {
      SCOPED_TRACE(name);
      const mesher::operating_mode_type mode{.basic_mode = 2, .strict_flag = strict};
      job given;
      given.pos = matrix_of<double>(points);
      given.isolated_nodes = vector_of(identity_map(points.size()));
      job result = given;
      mesher(mode).run(result);
      EXPECT_EQ(support::outcome_fault(given, mode, result), "");
      EXPECT_EQ(result.error_code, 0);
      EXPECT_EQ(result.n_elements, triangles);
      EXPECT_NEAR(result.area, area, 1e-9);
    }
}

}  // namespace
}  // namespace vorn::skerra
