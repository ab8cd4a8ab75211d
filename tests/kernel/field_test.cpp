/*
 * Builds background fields on small grids whose size function is known in closed form, then
 * compares the sizes found and the lengths traced with exact values. Most fields come from
 * field_over(), which samples the size at the nodes and colours triangles by their centroids.
 * Triangles with outside_color leave gaps, where a query fails or passes to a fallback field.
 * Further tests pin down how many random draws a walk makes and when a trace stops.
 */
#include <gtest/gtest.h>

#include "kernel/field/background_field.h"
#include "kernel/geometry/segments.h"
#include "support/samples.h"

namespace vorn::skerra {
namespace {

using samples::mismatch;
using samples::triangle_grid;

unsigned live_everywhere(point) { return 1; }

/// `color` is asked at the centroid of each triangle.
background_field field_over(const triangle_grid& grid, auto size, unsigned (*color)(point) = live_everywhere,
                            metric_field_locator* fallback = nullptr) {
  std::vector<metric> metrics;
  for (const point p : grid.coords) metrics.push_back(metric::isotropic(size(p)));
  std::vector<unsigned> colors;
  for (const triangle& e : grid.connect) colors.push_back(color(centroid_T3(at_corners<3>(grid.coords, e))));
  return {grid.coords, metrics, {grid.connect, colors}, fallback};
}

/// A valley along x = 1/2, which an even grid holds exactly, and which the ends of a path know nothing of.
double valley(point p) { return 0.01 + 0.4 * std::abs(p.x - 0.5) + 0.05 * p.y; }

// Where the size grows linearly from h to h(1 + g) over a distance d, the length is d / h * ln(1 +
// g) / g. From 0.1 to 0.2 over distance 1 this gives 10 ln 2, about 6.93. Constant size is split
// off because the formula would be 0 / 0.
double length_through_valley(const segment& way) {
  const auto length = [](point a, point b) {
    const double growth = valley(b) / valley(a) - 1;
    return norm(b - a) / valley(a) * (growth == 0 ? 1 : std::log1p(growth) / growth);
  };
  // With both ends on one side of x = 1/2, or on it, the size is linear all the way. Otherwise the
  // way is cut at the kink: from x = 0.1 to 0.9 that is at 0.4 / 0.8 = 0.5. The ends then differ
  // in x, so the division is by a nonzero number.
  if ((way.start.x - 0.5) * (way.end.x - 0.5) >= 0) return length(way.start, way.end);
  const point bottom = way.at((0.5 - way.start.x) / way.direction().x);
  return length(way.start, bottom) + length(bottom, way.end);
}

unsigned outside_in_the_middle(point p) { return std::abs(p.x - 0.5) < 0.25 ? outside_color : 1; }

TEST(MetricField, ReproducesALinearSize) {
  const auto size = [](point p) { return 0.1 + p.x + 0.3 * p.y; };
  background_field background = field_over(triangle_grid(7, 0.2), size);
  // A metric holds inverse squares of sizes, so a quarter of it means twice the size, hence 2 *
  // size(x) below.
  background.scale_metrics(0.25);
  samples::source random;
  for (int trial = 0; trial < 200; ++trial) {
    const point x = random.point_in(0, 1);
    ASSERT_LT(mismatch(background.field().find_metric(x).value().tensor, metric::isotropic(2 * size(x))), 1e-12);
  }
  EXPECT_FALSE(background.field().find_metric({1.001, 0.5}));
}

/// Between all nodes, the middles of some edges and a few other points, on a grid that is turned by `angle`. No way
/// is taken that may cross an outside triangle.
void expect_exact_lengths(double angle, bool notched) {
  const auto turned = [](point p, double by) { return std::cos(by) * p + std::sin(by) * left_normal(p); };
  // Compares the bounding box of the way with the notch, which skips more than needed: (0, 1) to
  // (1, 0) is left out although it passes below the notch. Ways along the rim stay in. Called with
  // one point twice, it tells whether that point lies in the notch.
  const auto reaches_notch = [&](point a, point b) {
    return notched && std::max(a.x, b.x) > 0.75 && std::max(a.y, b.y) > 0.5;
  };
  triangle_grid grid(4);
  // Copied before the grid is turned, because the exact lengths are computed in unturned
  // coordinates.
  std::vector<point> ends = grid.coords;
  std::vector<unsigned> colors;
  for (const auto [a, b, c] : grid.connect) {
    ends.push_back(edge_midpoint(grid.coords[a], grid.coords[b]));
    const point centre = centroid_T3({grid.coords[a], grid.coords[b], grid.coords[c]});
    colors.push_back(reaches_notch(centre, centre) ? outside_color : 1);
  }
  samples::source random;
  for (int i = 0; i < 20; ++i) ends.push_back(random.point_in(0, 1));
  std::vector<metric> metrics;
  // The exchange turns the node in place and hands its old position to valley(), so the sizes turn
  // with the grid and the lengths stay those of the unturned valley.
  for (point& p : grid.coords) metrics.push_back(metric::isotropic(valley(std::exchange(p, turned(p, angle)))));
  background_field background(grid.coords, metrics, {grid.connect, colors}, nullptr);
  metric_field_locator& field = background.field();

  for (const point a : ends) {
    for (const point b : ends) {
      if (reaches_notch(a, b)) continue;
      const double exact = length_through_valley({a, b});
      const field_site start = field.evaluate(turned(a, angle)).value(), end = field.evaluate(turned(b, angle)).value();
      // The same way is traced from bare positions, from sites with their triangles, and from
      // sites whose triangle is withheld. For a == b the exact length and thus the tolerance are
      // 0, so the trace must return exactly 0.
      for (const auto traced : {field.trace_segment(start.position, end.position), field.trace_path(start, end),
                                field.trace_path({start, no_id}, {end, no_id})})
        ASSERT_NEAR(traced.value(), exact, 1e-6 * exact) << a.x << ' ' << a.y << " to " << b.x << ' ' << b.y;
    }
  }
}

TEST(MetricField, TracedLengthsAreExactAlsoThroughVerticesAndAlongEdgesAndRims) {
  for (const double angle : {0.0, 0.3, 2.0}) {
    for (const bool notched : {false, true}) {
      SCOPED_TRACE(testing::Message() << "angle " << angle << ", notched " << notched);
      expect_exact_lengths(angle, notched);
    }
  }
}

TEST(MetricField, AWalkAlongASegmentDrawsOnceInEveryTriangle) {
  const samples::triangle_strip strip(6);
  const std::vector<metric> metrics(strip.coords.size(), metric::isotropic(0.5));
  background_field background(strip.coords, metrics, background_field::triangulation::all_live(strip.connect), nullptr);
  metric_field_locator& field = background.field();
  const field_site start = field.evaluate({0.5, 0.25}).value(), end = field.evaluate({5.75, 0.25}).value();
  // Copied after both evaluations, so that only draws made by the trace separate it from the
  // generator read below. The expected length is 5.25 / 0.5 = 10.5.
  const mersenne_twister before = field.walk_generator();
  EXPECT_NEAR(field.trace_path(start, end).value(), 10.5, 1e-12);

  constexpr unsigned triangles = 11;
  mersenne_twister walk = field.walk_generator(), reference = before;
  for (unsigned k = 0; k < triangles; ++k) reference.uniform_int(2);
  // Equal next outputs show that the walk has used up the generator just as 11 draws of
  // uniform_int(2) do.
  EXPECT_EQ(walk(), reference());
}

TEST(MetricField, ATraceEndsSoonAfterItsLimit) {
  background_field background = field_over(triangle_grid(20), [](point) { return 0.05; });
  metric_field_locator& field = background.field();
  // The full way has length 1 / 0.05 = 20. One grid cell is 0.05 wide and so counts as length 1,
  // which makes the bounds below allow about one more cell after the limit.
  const double length = field.trace_path(*field.evaluate({0, 0.31}), *field.evaluate({1, 0.31}), 3.5).value();
  EXPECT_GT(length, 3.5);
  EXPECT_LT(length, 4.5);
}

TEST(MetricField, OnlyLiveTrianglesCarryItUpToTheirRim) {
  background_field background = field_over(triangle_grid(4), valley, outside_in_the_middle);
  metric_field_locator& field = background.field();
  // The grid has 4 x 4 x 2 = 32 triangles. Each serves as the starting hint, live or not, and must
  // not change the answer.
  for (unsigned hint = 0; hint < 32; ++hint) {
    EXPECT_TRUE(field.evaluate({0.25, 0.4}, hint) && field.evaluate({0.75, 0.5}, hint));
    // Column 0.25 to 0.75 is the gap: its rim, tested above, still belongs to live triangles, but
    // a point 0.01 inside does not.
    EXPECT_FALSE(field.evaluate({0.26, 0.4}, hint) || field.evaluate({0.5, 0.5}, hint));
  }
  EXPECT_FALSE(field.trace_segment({0.1, 0.3}, {0.9, 0.4}));
}

TEST(MetricField, TheFallbackBridgesAGap) {
  background_field whole = field_over(triangle_grid(2), valley);
  // The split field receives a pointer to the whole one, which is therefore declared first and
  // destroyed last.
  background_field split = field_over(triangle_grid(4), valley, outside_in_the_middle, &whole.field());
  const field_site found = split.field().find_metric({0.4, 0.3}).value();
  // The site was found by the fallback, so it names no triangle of the split field.
  EXPECT_EQ(found.element, no_id);
  EXPECT_LT(mismatch(found.tensor, metric::isotropic(valley({0.4, 0.3}))), 1e-12);
  const segment way{{0.1, 0.3}, {0.9, 0.4}};
  EXPECT_NEAR(split.field().trace_segment(way.start, way.end).value(), length_through_valley(way), 1e-5);
}

TEST(MetricField, SamplingEndsHoweverSmallTheSizesAtTheEnds) {
  background_field whole = field_over(triangle_grid(1), [](point) { return 1.0; });
  background_field empty = field_over(
      triangle_grid(1), valley, [](point) { return outside_color; }, &whole.field());
  const metric tiny = metric::isotropic(1e-30);
  // No triangle is live, so the whole way rests on the fallback, where size 1 over distance 1
  // gives length 1. Steps chosen from the end sizes of 1e-30 alone would practically never cover
  // it.
  EXPECT_NEAR(empty.field().trace_path({{{0, 0.5}, tiny}}, {{{1, 0.5}, tiny}}, 10).value(), 1, 0.2);
}

}  // namespace
}  // namespace vorn::skerra
