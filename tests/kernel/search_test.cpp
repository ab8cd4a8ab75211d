/*
 * Compares the quadtree, the k-d tree and the triangle search with plain scans over the same data,
 * and pins down their edge cases with small examples. The random points and boxes come from cloud
 * and some_box, which make coincidences likely: points close together, on cell borders and exactly
 * on the sides of a query. The trees return ids in no agreed order, so results are sorted before
 * they are compared with a scan in ascending order.
 */
#include <gtest/gtest.h>

#include "kernel/arrays/array_routines.h"
#include "kernel/search/kd_tree.h"
#include "kernel/search/point_locator.h"
#include "kernel/search/spacing_filter.h"
#include "kernel/topology/mesh_topology.h"
#include "support/samples.h"

namespace vorn::skerra {
namespace {

/// In the unit square: scattered points, clusters down to a width of 1e-7, and a lattice on the borders of the cells.
std::vector<point> cloud(samples::source& random) {
  std::vector<point> points = samples::triangle_grid(8).coords;
  for (const double width : {1.0, 1e-2, 1e-7}) {
    const point corner = random.point_in(0, 1 - width);
    for (int i = 0; i < 200; ++i) points.push_back(corner + random.point_in(0, width));
  }
  return points;
}

/// Boxes of all sizes, some reaching outside, and some with points exactly on their sides.
box some_box(samples::source& random, const std::vector<point>& points) {
  const point p = points[random.below(points.size())];
  // The scale runs from 1e-10, far below the narrowest cluster, to about 3.2, wider than the whole
  // square.
  if (random.below(2) == 0) return box::around(p, std::pow(10, random.between(-10, 0.5)) * random.point_in(0, 1));
  // Two stored points span the box, so both lie exactly on its border. If the same point is drawn
  // twice, the box has no extent at all.
  box spanned{p, p};
  spanned.extend(points[random.below(points.size())]);
  return spanned;
}

TEST(Quadtree, AgreesWithAScanWhileNodesComeAndGo) {
  samples::source random;
  const std::vector<point> points = cloud(random);
  quadtree tree(points);
  std::vector<bool> stored(points.size());
  // The rounds fill the tree, thin it out, nearly empty it, empty it and fill it again, so that
  // insertion is also tested on a tree that has had removals.
  for (const unsigned percent : {100, 40, 1, 0, 70}) {
    for (unsigned node = 0; node < points.size(); ++node) {
      const bool wanted = random.below(100) < percent;
      // A node that is already stored is not inserted again, since the || stops first. A removal
      // has to report whether the node was there.
      ASSERT_TRUE(wanted ? stored[node] || tree.insert(node) : tree.remove(node) == stored[node]);
      stored[node] = wanted;
    }
    ASSERT_EQ(tree.count(), std::ranges::count(stored, true));
    for (int trial = 0; trial < 200; ++trial) {
      const box query = some_box(random, points);
      std::vector<unsigned> found, expected;
      // The quadtree's box is half open: a point on the lower sides counts, one on the upper sides
      // does not. A box without extent therefore finds nothing.
      tree.find_in_box(query, found);
      for (unsigned node = 0; node < points.size(); ++node)
        if (const point p = points[node];
            stored[node] && query.min.x <= p.x && p.x < query.max.x && query.min.y <= p.y && p.y < query.max.y)
          expected.push_back(node);
      std::ranges::sort(found);
      ASSERT_EQ(found, expected);
    }
  }
}

TEST(Quadtree, FindsANearNodeAsLongAsTheFilterLeavesOne) {
  samples::source random;
  const std::vector<point> points = cloud(random);
  quadtree tree(points);
  const std::vector<unsigned> all = identity_map(points.size());
  EXPECT_EQ(tree.find_near({}, all), no_id);
  for (const unsigned node : all) tree.insert(node);
  std::vector<unsigned> filter(points.size(), no_id);
  EXPECT_EQ(tree.find_near({}, filter), no_id);
  // A node whose filter entry is no_id is passed over, so node 300 is now the only answer left. It
  // has to be found from any start, even a far away or NaN position.
  filter[300] = 0;
  for (const unsigned node : all) ASSERT_EQ(tree.find_near(points[node], all), node);
  for (const point p : {points[0], points[600], point{-5, 1e300}, point{NAN, 0}})
    EXPECT_EQ(tree.find_near(p, filter), 300u);
}

TEST(Quadtree, RefusesWhatItCannotHold) {
  const std::vector<point> points{{1, 1}, {1, 1}, {1, 1}, {1, 1}, {2.1, 1}, {NAN, 1}};
  quadtree tree(points);
  tree.set_box({{0, 0}, {2, 2}});
  // Three nodes at one position fit, the fourth is refused. Node 4 lies beyond the right side at
  // 2, and node 5 has no valid position.
  for (unsigned node = 0; node < points.size(); ++node) EXPECT_EQ(tree.insert(node), node < 3);
  std::vector<unsigned> found;
  tree.find_in_box({{-HUGE_VAL, 1}, {HUGE_VAL, 1.5}}, found);
  EXPECT_EQ(found, identity_map(3));
  // A box without height takes no node, not even one that lies on its line.
  tree.set_box({{0, 1}, {2, 1}});
  EXPECT_FALSE(tree.insert(0));
}

TEST(KdTree, AgreesWithAScan) {
  samples::source random;
  const std::vector<point> points = cloud(random);
  const std::vector<unsigned> all = identity_map(points.size());
  kd_tree tree;
  EXPECT_EQ(tree.find_closest({}), no_id);
  tree.assign(all, [&](unsigned node) { return points[node]; });
  for (int trial = 0; trial < 500; ++trial) {
    const box query = some_box(random, points);
    std::vector<unsigned> found, expected;
    // Unlike the quadtree, this tree counts points on all four sides of the box as inside.
    tree.find_in_box(query, found);
    for (const unsigned node : all)
      if (const point p = points[node];
          query.min.x <= p.x && p.x <= query.max.x && query.min.y <= p.y && p.y <= query.max.y)
        expected.push_back(node);
    std::ranges::sort(found);
    ASSERT_EQ(found, expected);
    // The centre of a box spanned by two points is equally far from both, so ties do occur. The
    // scan returns the first minimum, which means that the lowest id has to win.
    for (const point p : {query.min, query.centre()})
      ASSERT_EQ(tree.find_closest(p),
                std::ranges::min(all, {}, [&](unsigned node) { return squared_distance(p, points[node]); }));
  }
}

TEST(PointLocator, NamesTheFirstEdgeAfterTheStartThatHidesThePoint) {
  const std::array<point, 3> p{{{0, 0}, {1, 0}, {0, 1}}};
  // Edge i lies opposite corner i, so this point is hidden by edges 1 and 2. Starting after 0
  // meets edge 1 first, after 1 edge 2, and after 2 it passes edge 0 and meets edge 1.
  EXPECT_EQ(point_in_triangle(p, {-1, -1}, negligible, 0), 1);
  EXPECT_EQ(point_in_triangle(p, {-1, -1}, negligible, 1), 2);
  EXPECT_EQ(point_in_triangle(p, {-1, -1}, negligible, 2), 1);
  EXPECT_EQ(point_in_triangle(p, {0.5, -1e-13}, negligible, 0), inside_triangle);
  // The same corners in clockwise order have a negative area and are reported as degenerate.
  EXPECT_EQ(point_in_triangle({p[0], p[2], p[1]}, {}, negligible, 0), degenerate_triangle);
}

TEST(PointLocator, AWalkDrawsItsStartAtEveryStep) {
  const samples::triangle_strip strip(6);
  std::vector<triangle> neighbors;
  build_neighbors(strip.connect, strip.coords.size(), neighbors);
  const auto ancestors = find_ancestors(strip.connect, std::vector(strip.connect.size(), 1u), strip.coords.size());
  const point_locator locator{strip.coords, strip.connect, neighbors, ancestors};
  constexpr unsigned steps = 11;  // through the first triangle, then two in each further square
  for (const auto& [target, found] : {std::pair(point{5.75, 0.25}, 10u), {point{7, 0.25}, no_id}}) {
    mersenne_twister walk, reference;
    EXPECT_EQ(locator.walk_to_point(target, 0, walk), found);
    // One bounded draw for each triangle visited, the last included. It goes through uniform_int
    // because a rejected value takes a further draw. Leaving the strip at its far end costs as
    // many steps as arriving in triangle 10.
    for (unsigned k = 0; k < steps; ++k) reference.uniform_int(2);
    EXPECT_EQ(walk(), reference());
  }
}

TEST(PointLocator, FindsTheTriangleThatAScanFinds) {
  const samples::triangle_grid grid(12, 0.24);
  std::vector<triangle> neighbors;
  build_neighbors(grid.connect, grid.coords.size(), neighbors);
  const auto ancestors = find_ancestors(grid.connect, std::vector(grid.connect.size(), 1u), grid.coords.size());
  point_locator locator{grid.coords, grid.connect, neighbors, ancestors};
  locator.rebuild({{0, 0}, {1, 1}}, identity_map(grid.coords.size()));

  samples::source random;
  mersenne_twister walk;
  for (int trial = 0; trial < 500; ++trial) {
    const point x = random.point_in(-0.1, 1.1);
    unsigned expected = no_id;
    for (unsigned e = 0; e < grid.connect.size(); ++e)
      if (triangle_contains(at_corners<3>(grid.coords, grid.connect[e]), x, negligible)) expected = e;
    // Checks the scan itself: the grid fills the unit square, so a triangle is found exactly for
    // the points inside it.
    ASSERT_EQ(expected != no_id, std::min(x.x, x.y) > 0 && std::max(x.x, x.y) < 1);
    ASSERT_EQ(locator.locate(x, no_id, walk), expected);
    ASSERT_EQ(locator.locate(x, random.below(grid.connect.size()), walk), expected);
  }
  // A grid node can belong to several triangles, and any of them will do. A result of no_id would
  // make at() throw.
  for (unsigned node = 0; node < grid.coords.size(); ++node)
    ASSERT_TRUE(holds(grid.connect.at(locator.locate(grid.coords[node], 0, walk)), node));
  EXPECT_EQ(locator.locate({NAN, NAN}, no_id, walk), no_id);
}

TEST(SpacingFilter, MeasuresInTheMetricAndOverlooksNodesWithoutOne) {
  const metric wide{4, 0, 256};
  const std::vector<point> points{{0.5, 0.5}, {0.5, 0.75}};
  const std::vector<metric> metrics{wide, {}};
  quadtree tree(points);
  tree.insert(0);
  tree.insert(1);
  spacing_filter filter(0.5, 2);
  // This metric measures 2 per unit along x and 16 along y. A step of 0.25 in x has length 0.5,
  // which is still too close; 0.251 gives 0.502 and passes, as does 0.04 in y with 0.64. The last
  // point coincides with node 1, which has an empty metric and so does not count.
  EXPECT_FALSE(filter.accept_point({{0.75, 0.5}, wide}, tree, metrics));
  EXPECT_TRUE(filter.accept_point({{0.751, 0.5}, wide}, tree, metrics));
  EXPECT_TRUE(filter.accept_point({{0.5, 0.54}, wide}, tree, metrics));
  EXPECT_TRUE(filter.accept_point({{0.5, 0.75}, wide}, tree, metrics));
}

}  // namespace
}  // namespace vorn::skerra
