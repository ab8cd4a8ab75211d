/*
 * Checks the stored patterns that divide a polygon into triangles and quadrilaterals, and the
 * searches that choose one for a ring of nodes. The tables are verified on regular polygons by
 * comparing directed sides. The searches share a fixture whose exclusions, exponent and quality
 * floor are changed between calls to steer the choice.
 */
#include "scoring/patterns.h"

#include <gtest/gtest.h>

#include <numbers>
#include <set>

namespace vorn::skerra {
namespace {

std::vector<point> regular_polygon(unsigned n) {
  std::vector<point> points;
  for (unsigned i = 0; i < n; ++i)
    points.push_back({std::cos(2 * std::numbers::pi * i / n), std::sin(2 * std::numbers::pi * i / n)});
  return points;
}

/// Positive elements whose sides are the outline once and the inner edges both ways can only be a tiling.
void expect_distinct_tilings(std::span<const pattern> table, unsigned n) {
  const std::vector<point> coords = regular_polygon(n);
  std::set<std::multiset<edge>> seen;
  for (const pattern& row : table) {
    SCOPED_TRACE(testing::Message() << n << " sides, pattern " << seen.size());
    std::multiset<edge> used, listed;
    for (const mixed_element& e : row.elements) {
      EXPECT_GT(shape_quality(coords, e), 0.1);
      for (const edge side : sides(e)) used.insert(side);
    }
    for (unsigned i = 0; i < n; ++i) listed.insert({i, (i + 1) % n});
    for (const edge inner : row.inner_edges) listed.insert({inner, inner.reversed()});
    EXPECT_TRUE(used == listed);
    // The directed sides identify a tiling, so an equal set would mean that a pattern is listed
    // twice.
    EXPECT_TRUE(seen.insert(used).second);
  }
}

TEST(Patterns, TheTablesHoldEveryTilingOnce) {
  const struct {
    // The triangulations number 1, 2, 5 and 14 for three to six sides, the Catalan numbers.
    // Polygons of 2 or 7 sides get empty tables.
    unsigned sides, with_quads, triangulations;
  } counts[] = {{2, 0, 0}, {3, 0, 1}, {4, 1, 2}, {5, 5, 5}, {6, 18, 14}, {7, 0, 0}};
  for (const auto [n, with_quads, triangulations] : counts) {
    EXPECT_EQ(quad_dominant_pattern_table(n).size(), with_quads);
    EXPECT_EQ(triangulation_pattern_table(n).size(), triangulations);
    expect_distinct_tilings(quad_dominant_pattern_table(n), n);
    expect_distinct_tilings(triangulation_pattern_table(n), n);
  }
}

class PatternSearch : public testing::Test {
 protected:
  void set_nodes(const std::vector<point>& points) {
    mesh.assign_nodes(points, std::vector(points.size(), metric::isotropic(1)));
  }

  // The scoring is built from the mesh and the search from both, so the order of these members
  // matters.
  mesh_core_q4 mesh;
  criteria_q4 scoring{mesh};
  pattern_search search{mesh, scoring, 0.01, 1};
};

TEST_F(PatternSearch, TheFirstOfEqualPatternsWinsUnlessItIsExcluded) {
  set_nodes(regular_polygon(6));
  const polygon ring{0, 1, 2, 3, 4, 5};
  // This leaves the three ways to cut a hexagon into two quadrilaterals. They are equal by
  // symmetry, so the lowest index wins until it is excluded, and after the third nothing is left.
  search.excluded = mask_patterns_with_triangles(6);
  for (const unsigned two_quads : {0U, 5U, 10U}) {
    const auto chosen = best_quad_dominant_pattern(ring, search);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->index, two_quads);
    search.excluded.set(two_quads);
  }
  EXPECT_FALSE(best_quad_dominant_pattern(ring, search));
}

TEST_F(PatternSearch, WeighsShapeAgainstTheLengthOfTheInnerEdges) {
  // The short diagonal of this rhombus makes the better triangles, and the long one has the wanted length.
  set_nodes({{0, -0.3}, {0.5, 0}, {0, 0.3}, {-0.5, 0}});
  const polygon ring{2, 3, 0, 1};
  // Pattern 0 joins ring positions 0 and 2, here nodes 2 and 0, which is the short diagonal.
  EXPECT_EQ(best_triangulation_pattern(ring, search).value().index, 0U);

  search.exponent = 0.1;
  const chosen_pattern by_length = best_triangulation_pattern(ring, search).value();
  EXPECT_EQ(by_length.elements[0], (mixed_element{2, 3, 1, no_id}));
  // The long diagonal measures 1 in this metric, so length costs nothing and only the quality
  // raised to the exponent remains.
  EXPECT_NEAR(by_length.value, std::pow(by_length.qualities[0], 0.1), 1e-12);

  search.quality_floor = by_length.qualities[0];  // to reach it is not enough
  const chosen_pattern by_shape = best_triangulation_pattern(ring, search).value();
  EXPECT_EQ(by_shape.index, 0U);
  EXPECT_NEAR(by_shape.length, 0.6, 1e-12);
}

}  // namespace
}  // namespace vorn::skerra
