/*
 * Checks which regions between nested contours are meshed, depending on the subdomain rule and on
 * the sense in which each contour runs. The contours are mostly concentric squares from ring, and
 * areas_by_color sums the triangles of each color, so one list of areas shows both which bands
 * exist and how they are numbered.
 */
#include "triangle_run.h"

namespace vorn::skerra::support {
namespace {

// The nodes are 1 apart, so a ring has 8 * half_side of them, and as many edges.
loop ring(double half_side, bool counter_clockwise) {
  const loop points = rectangle({-half_side, -half_side}, {half_side, half_side}, 1);
  return counter_clockwise ? points : reversed(points);
}

std::vector<double> areas_by_color(const job& mesh) {
  std::vector<double> areas(mesh.n_subdomains);
  for (unsigned e = 0; e < mesh.n_elements; ++e) {
    const auto at = [&](unsigned i) { return position(mesh, mesh.connectM(i, e)); };
    // Colors start at 1. The checked access throws if a color is 0 or exceeds n_subdomains,
    // instead of writing outside the vector.
    areas.at(mesh.colors[e] - 1) +=
        ((at(1).x - at(0).x) * (at(2).y - at(0).y) - (at(1).y - at(0).y) * (at(2).x - at(0).x)) / 2;
  }
  return areas;
}

// The bands between four nested squares have the areas 28, 20, 12 and 4.
TEST(Subdomains, NestedContoursFollowTheRuleInBothOrientations) {
  // The squares have half sides of 4, 3, 2 and 1, so the bands are 64 - 36, 36 - 16, 16 - 4 and 4.
  // For example, "+-+-" under rule 0 makes the second and fourth bands holes and leaves 28 and 12.
  const struct {
    std::string_view senses;  // from the outermost in: whether a contour runs like that one
    unsigned rule;
    std::vector<double> areas;
  } cases[] = {
      {"+-+-", 0, {28, 12}},        {"++++", 0, {28, 20, 12, 4}}, {"++-+", 0, {28, 20, 4}}, {"+-++", 0, {28, 12, 4}},
      {"+-+-", 1, {28, 20, 12, 4}}, {"++--", 1, {28, 20, 12, 4}}, {"+-", 2, {28}},          {"++", 7, {28}}};
  for (const auto& [senses, rule, areas] : cases)
    for (const int orientation : {1, -1}) {
      SCOPED_TRACE(testing::Message() << senses << ", rule " << rule << ", orientation " << orientation);
      job given;
      for (unsigned k = 0; k < senses.size(); ++k)
        add_loop(given, ring(4 - k, (senses[k] == '+') == (orientation == 1)));
      operating_mode_type_t3 mode = raw_triangles();
      mode.subdomain_rule = rule;
      const job result = triangles_of(given, mode);
      EXPECT_EQ(result.warning_code, 0);
      EXPECT_EQ(result.orientation, orientation);
      EXPECT_THAT(areas_by_color(result), testing::Pointwise(testing::DoubleNear(1e-9), areas));
    }
}

TEST(Subdomains, AnIslandIsOutsideWhereAllInnerContoursAreHoles) {
  const job given = bounded_by({ring(4, true), ring(3, false), ring(1, true)});
  operating_mode_type_t3 mode = raw_triangles();
  mode.subdomain_rule = 2;
  mode.strict_flag = false;
  const job result = triangles_of(given, mode);
  EXPECT_EQ(result.warning_code, warning_node);
  // The island is a ring of 8 edges inside the hole. It is dropped as a whole, which leaves 64 -
  // 36 = 28.
  EXPECT_EQ(result.outside_edges.size(), 8U);
  EXPECT_NEAR(result.area, 28, 1e-9);
}

TEST(Subdomains, AContourGivenBothWaysEnclosesASubdomain) {
  const auto add_both_ways = [](job& data, const loop& points) {
    const unsigned first = add_loop(data, points), n = static_cast<unsigned>(points.size());
    // Each edge is added again from its end to its start, and the remainder closes the loop at the
    // last node.
    for (unsigned k = 0; k < n; ++k) add_edge(data, first + (k + 1) % n, first + k);
  };
  job inner = bounded_by({ring(2, true)}), outer;
  add_both_ways(inner, ring(1, false));
  add_both_ways(outer, ring(1, true));

  const job of_inner = triangles_of(inner), of_outer = triangles_of(outer);
  EXPECT_EQ(of_inner.warning_code, 0);
  // The inner contour splits the area of 16 into 12 and 4 instead of cutting a hole.
  EXPECT_THAT(areas_by_color(of_inner), testing::Pointwise(testing::DoubleNear(1e-9), {12.0, 4.0}));
  EXPECT_EQ(of_outer.warning_code, warning_poorly_oriented);
  // An outer contour given both ways has no sense of its own, hence the 0 and the warning, but its
  // inside is still meshed.
  EXPECT_EQ(of_outer.orientation, 0);
  EXPECT_NEAR(of_outer.area, 4, 1e-9);
}

TEST(Subdomains, OuterContoursThatDisagreeAreMeshedWithAWarning) {
  // The squares lie side by side and run in opposite senses, so neither can set the orientation
  // for both.
  const job result = triangles_of(bounded_by({ring(1, true), reversed(rectangle({2, 0}, {4, 2}, 1))}));
  EXPECT_EQ(result.warning_code, warning_poorly_oriented);
  EXPECT_EQ(result.orientation, 0);
  EXPECT_THAT(areas_by_color(result), testing::Pointwise(testing::DoubleNear(1e-9), {4.0, 4.0}));
}

}  // namespace
}  // namespace vorn::skerra::support
