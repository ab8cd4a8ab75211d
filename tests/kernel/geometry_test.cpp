/*
 * Checks shape quality, angles, areas, barycentric weights and segment crossings against values
 * worked out by hand or against a symmetry that must hold. Elements are lists of indices into a
 * small array of points, and the same two elements serve nearly throughout. Degenerate, folded,
 * NaN and overflowing input is mixed in with the regular cases, as it has to give a definite
 * answer too.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "kernel/geometry/segments.h"
#include "kernel/geometry/shape_quality.h"
#include "support/samples.h"

namespace vorn::skerra {
namespace {

// The no_id in the last place makes the element a triangle of the first three points.
constexpr mixed_element quad{0, 1, 2, 3}, half{0, 1, 2, no_id};

TEST(ShapeQuality, OfKnownShapes) {
  const double root2 = std::numbers::sqrt2, root3 = std::numbers::sqrt3;
  // The triangle values follow 4 sqrt(3) * area / (perimeter * longest edge). The quadrangle
  // values follow 4 sqrt(2) * a / (perimeter * longest distance between corners), where a is the
  // smallest doubled area of a corner triangle. The 4 x 3 rectangle has a = 12, perimeter 14 and
  // diagonal 5; the dart has a = -24 at its reentrant corner.
  const struct {
    std::vector<point> corners;
    double quality;
  } cases[] = {{{{0, 0}, {2, 0}, {1, root3}}, 1},
               {{{0, 0}, {1, root3}, {2, 0}}, -1},
               {{{0, 0}, {1, 0}, {0, 1}}, root3 / (1 + root2)},
               {{{0, 0}, {1, 0}, {3, 0}}, 0},
               {{{1, 1}, {1, 1}, {1, 1}}, 0},
               {{{0, 0}, {1, 0}, {0, NAN}}, 0},
               {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 1},
               {{{0, 0}, {4, 0}, {4, 3}, {0, 3}}, 4 * root2 * 12 / (14 * 5)},
               {{{0, 0}, {1, 0}, {2, 0}, {1, 1}}, 0},
               {{{0, 0}, {4, 3}, {8, 0}, {4, 7.5}}, 4 * root2 * -24 / (27 * 8.5)},
               {{{0, 0}, {1e300, 0}, {1e300, 1e300}, {0, 1e300}}, 0}};
  for (auto [corners, quality] : cases)
    for (int turn = 0; turn < 4; ++turn) {
      // The value may not depend on which corner comes first, so the corners are rotated after
      // each check.
      EXPECT_NEAR(shape_quality(corners, corners.size() == 4 ? quad : half), quality, 1e-14);
      std::rotate(corners.begin(), corners.begin() + 1, corners.end());
    }
}

TEST(ShapeQuality, StaysWhenPointsAndMetricsAreMappedTogether) {
  samples::source random;
  for (int trial = 0; trial < 500; ++trial) {
    // The signs of these ranges keep cross(u, v) at 0.01 or more, so the map is invertible and
    // preserves orientation, on which the sign of the quality depends.
    const point u{random.between(0.1, 3), random.between(0, 3)}, v{random.between(-3, 0), random.between(0.1, 3)};
    // These are the columns of the inverse map: the vectors that are sent to the unit x and y
    // axes.
    const point back_x = point{v.y, -u.y} / cross(u, v), back_y = point{-v.x, u.x} / cross(u, v);
    std::vector<point> coords{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, mapped_coords;
    std::vector<metric> metrics, mapped_metrics;
    for (point& p : coords) {
      p += random.point_in(-0.6, 0.6);  // enough to fold some
      mapped_coords.push_back(point{5, 7} + p.x * u + p.y * v);
      const metric m = metrics.emplace_back(trial % 3 == 0   ? metric::euclidean()
                                            : trial % 3 == 1 ? metric::isotropic(random.between(1, 2))
                                                             : random.metric_up_to(100));
      // Polarisation recovers the mixed term from lengths: (|a + b|^2 - |a - b|^2) / 4 is the
      // product of a and b in the metric. The mapped metric thus measures mapped vectors as m
      // measures the originals.
      const double mixed = (m.squared_length(back_x + back_y) - m.squared_length(back_x - back_y)) / 4;
      mapped_metrics.push_back({m.squared_length(back_x), mixed, m.squared_length(back_y)});
    }
    for (const mixed_element& e : {quad, half})
      ASSERT_NEAR(element_quality(mapped_coords, mapped_metrics, e), element_quality(coords, metrics, e), 1e-9);
  }
}

TEST(ShapeQuality, IsTheGeometricMeanOverTheCornersOrTheWorstOfAFold) {
  const std::vector<point> coords{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const std::vector<metric> metrics{{16, 0, 9}, metric::isotropic(3), {}, {1, 2, 1}};  // the last two count as round
  const double oblong = shape_quality_Q4_2d({{{0, 0}, {4, 0}, {4, 3}, {0, 3}}});
  // The first metric makes the unit square a 4 x 3 rectangle of quality about 0.97, and the other
  // three corners give 1, so the mean is the fourth root.
  EXPECT_NEAR(element_quality(coords, metrics, quad), std::pow(oblong, 0.25), 1e-14);
  // Reversed, the corners give about -0.97 and three times -1, and the lowest is taken instead of
  // a mean.
  EXPECT_NEAR(element_quality(coords, metrics, mixed_element{3, 2, 1, 0}), -1, 1e-14);
}

TEST(Measures, AnglesAndWeightsKnowTheOrientation) {
  const std::vector<point> dart{{0, 0}, {1, 1}, {2, 0}, {1, 3}};
  EXPECT_DOUBLE_EQ(corner_angle(dart, quad, 0), std::atan(0.5));
  // The reentrant corner has an inner angle of 270 degrees and is reported as a negative turn of
  // 90.
  EXPECT_DOUBLE_EQ(corner_angle(dart, quad, 1), -std::numbers::pi / 2);
  EXPECT_EQ(twice_area(dart, quad), 4);
  EXPECT_EQ(twice_area(dart, half), -2);
  // The point lies within these three corners, but they run clockwise, and that yields no weights.
  EXPECT_FALSE(barycentric_T3(at_corners<3>(dart, half), {1, 0.5}));
  const barycentric weights = barycentric_T3({dart[0], dart[2], dart[3]}, {1.25, 0.75}).value();
  EXPECT_DOUBLE_EQ(weights.l0, 0.25);
  EXPECT_DOUBLE_EQ(weights.l1, 0.5);
}

// Among collinear segments the expected t is the first shared point: (6, 0) - (3, 0) overlaps from
// x = 3 on, so t = 3/4. Collinear segments that stay apart count neither as meeting nor as
// collinear. An end 1e-13 off the line still touches it, one 1e-11 off does not, and scaling
// everything must not move that boundary.
TEST(Segments, MeetWithinTheToleranceAtAnyScale) {
  const struct {
    segment q;
    std::optional<double> t;  // along (0, 0) - (4, 0)
    bool collinear = false;
  } cases[] = {{{{1, -1}, {1, 3}}, 0.25},      {{{4, 0}, {5, 1}}, 1},        {{{2, 1e-13}, {2, 1}}, 0.5},
               {{{2, 1e-11}, {2, 1}}, {}},     {{{5, -1}, {5, 1}}, {}},      {{{0, 1}, {4, 1}}, {}},
               {{{6, 0}, {3, 0}}, 0.75, true}, {{{-1, 0}, {9, 0}}, 0, true}, {{{5, 0}, {6, 0}}, {}},
               {{{-2, 0}, {-1, 0}}, {}},       {{{NAN, 0}, {1, 1}}, {}}};
  for (const double scale : {1e-100, 1.0, 1e100})
    for (const auto& [q, t, collinear] : cases) {
      const segment_crossing crossing = intersect_segments({{0, 0}, {4 * scale, 0}}, {scale * q.start, scale * q.end});
      ASSERT_EQ(crossing.meet(), t.has_value()) << q.start.x << ' ' << q.start.y;
      EXPECT_EQ(crossing.collinear, collinear);
      if (!t) continue;
      EXPECT_NEAR(crossing.t, *t, 1e-12);
      // The position must also agree with the parameter u on the second segment, not just with t
      // on the first.
      EXPECT_LT(norm(crossing.position / scale - q.at(crossing.u)), 1e-12);
    }
}

}  // namespace
}  // namespace vorn::skerra
