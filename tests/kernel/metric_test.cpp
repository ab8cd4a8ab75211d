/*
 * Tests the algebra of 2 x 2 metrics, symmetric tensors whose inverse square roots act as sizes
 * along directions. Results are held against defining properties or brute-force sums instead of
 * stored numbers. metric_pairs() supplies the pairs for reduction, union, intersection and
 * blending, while integrated_length() gives reference lengths for edges. The last test feeds in
 * tensors that are not positive definite and vectors of zero length.
 */
#include <gtest/gtest.h>

#include "kernel/metric/interpolation.h"
#include "kernel/metric/reduction.h"
#include "support/samples.h"

namespace vorn::skerra {
namespace {

using samples::mismatch;
using samples::stretched;

constexpr double tolerance = 1e-6;

/// Unrelated, equal, proportional and nearly equal metrics, stretched up to 1:1000.
std::vector<std::array<metric, 2>> metric_pairs() {
  samples::source random;
  std::vector<std::array<metric, 2>> pairs{{stretched(1, 1e-3, 0), stretched(1e-3, 1, 0)},
                                           {stretched(1, 1e-3, 0.3), stretched(1, 1e-3, 0.301)},
                                           {metric::isotropic(1e-4), metric::isotropic(10)}};
  for (int i = 0; i < 300; ++i) {
    const metric m = random.metric_up_to(1000);
    // For equal and proportional metrics the common directions are not unique, and for nearly
    // equal ones they hang on rounding, so these pairs strain the reduction most.
    for (const metric& other : {random.metric_up_to(1000), m, 7 * m, m + 1e-13 * random.metric_up_to(10)})
      pairs.push_back({m, other});
  }
  return pairs;
}

/// The metric length of the first `share` of an edge along which the size varies linearly, by the midpoint rule.
double integrated_length(const site& a, const site& b, double share) {
  constexpr int steps = 20000;
  const point v = b.position - a.position;
  const double h0 = size_along(v / norm(v), a.tensor), h1 = size_along(v / norm(v), b.tensor);
  double sum = 0;
  // Each step samples 1 / size at the middle of its slice. The interpolation parameter is scaled
  // by share, so a share of 1/3 sees just the sizes of the first third.
  for (int k = 0; k < steps; ++k) sum += 1 / std::lerp(h0, h1, share * (k + 0.5) / steps);
  return sum * share * norm(v) / steps;
}

TEST(Metric, EigenvaluesKeepATinyOne) {
  // Taking the eigenvalue as a difference of terms near 1 would lose it, because 1 + 1e-20 rounds
  // to 1. Exact equality demands another route.
  EXPECT_EQ(eigenvalues_2x2({1, 0, 1e-20}).smaller, 1e-20);
  EXPECT_EQ(eigenvalues_2x2({-1, 0, -1e-20}).larger, -1e-20);
  EXPECT_TRUE(is_positive_definite(stretched(1, 1e-6, 0.7)));
}

TEST(Metric, BoxTouchesTheUnitEllipse) {
  const metric m = stretched(3, 0.2, 0.5);
  box bounds;
  // Runs a little past a full turn of 2 pi, so the sampled points go all the way round the
  // ellipse.
  for (double angle = 0; angle < 7; angle += 1e-4) {
    const point unit{std::cos(angle), std::sin(angle)};
    bounds.extend(size_along(unit, m) * unit);
  }
  EXPECT_LT(norm(metric_box_half_widths(m) - bounds.max), 1e-5);
}

TEST(Metric, ReductionDiagonalisesBoth) {
  for (const auto& [a, b] : metric_pairs()) {
    const auto reduction = metric_reduction::reduce(a, b);
    ASSERT_TRUE(reduction);
    ASSERT_LT(mismatch(a, reduction->metric_from_eigen(reduction->eigenvalues1)), tolerance);
    ASSERT_LT(mismatch(b, reduction->metric_from_eigen(reduction->eigenvalues2)), 1e-4);
  }
}

TEST(Metric, UnionAndIntersectionAreTheTightestBounds) {
  // The unit ellipse of `inner` lies within that of `outer`.
  const auto within = [](const metric& inner, const metric& outer) {
    // A larger metric means smaller sizes, so the inner ellipse belongs to the metric that exceeds
    // the other. The factor gives room for ellipses that touch, where the difference is only
    // semidefinite.
    return is_positive_definite(1.0001 * inner + -1 * outer);
  };
  for (const auto& [a, b] : metric_pairs()) {
    const metric coarse = metric_union(a, b).value(), fine = metric_intersection(a, b).value();
    ASSERT_TRUE(within(a, coarse) && within(b, coarse) && within(fine, a) && within(fine, b));
    // In each common direction one of them takes the minimum and the other the maximum.
    ASSERT_LT(mismatch(a + b, coarse + fine), 1e-4);
    // In each common direction the minimum times the maximum is the product of the two given
    // values, so the determinants multiply to the same product.
    ASSERT_NEAR(coarse.determinant() * fine.determinant() / (a.determinant() * b.determinant()), 1, 1e-4);
  }
}

TEST(Metric, BlendIsLinearInTheSizesAlongTheCommonDirections) {
  for (const auto& [a, b] : metric_pairs()) {
    const metric_reduction reduction = metric_reduction::reduce(a, b).value();
    for (const double t : {0.0, 1e-9, 0.1, 0.5, 0.999, 1.0}) {
      std::array<double, 2> squares{};
      for (unsigned i = 0; i < 2; ++i) {
        const point p = reduction.basis[i];
        // Sizes are blended, not tensor entries: 1 and 3 at t = 0.5 give size 2, and so the
        // eigenvalue 2^-2 = 0.25.
        squares[i] = std::pow(std::lerp(size_along(p, a), size_along(p, b), t), -2);
      }
      ASSERT_LT(mismatch(reduction.metric_from_eigen(squares), metric_blend::between(a, b).value().interpolate(t)),
                tolerance)
          << t;
    }
  }
}

TEST(Metric, InterpolationInElementsReproducesLinearSizes) {
  // The axes stay at one angle and both sizes are linear in the position, which is the case that
  // interpolation has to reproduce exactly. Both sizes are positive at all four corners.
  const auto field = [](point p) { return stretched(1 + p.x + 2 * p.y, 0.3 - 0.1 * p.x + 0.05 * p.y, 0.4); };
  const std::array<point, 4> p{{{0, 0}, {2, 0.2}, {1.5, 1}, {-0.2, 1.3}}};
  const std::array<metric, 4> m{field(p[0]), field(p[1]), field(p[2]), field(p[3])};
  for (const double u : {0.0, 0.25, 0.75, 1.0})
    for (const double v : {0.0, 0.25, 0.6, 1.0}) {
      // Moves u and v from the range 0 to 1 to the range -1 to 1 of the quadrangle's reference
      // coordinates.
      const point at{2 * u - 1, 2 * v - 1};
      EXPECT_LT(mismatch(field(bilinear_point_Q4(p, at)), interpolate_metric_Q4(m, at).value()), 1e-12);
      // Beyond this the third weight 1 - u - v would be negative and the point outside the
      // triangle.
      if (u + v > 1) continue;
      const point x = u * p[0] + v * p[1] + (1 - u - v) * p[2];
      EXPECT_LT(mismatch(field(x), interpolate_metric_T3({m[0], m[1], m[2]}, {u, v}).value()), 1e-12);
    }
}

TEST(Metric, LengthsAndFractionsMatchTheIntegral) {
  const site a{{1, 2}, stretched(0.5, 0.1, 1)};
  for (const double ratio : {1.0, 1.0005, 0.9991, 1.002, 1.099, 1.101, 0.5, 30.0}) {
    // Dividing the tensor by ratio squared makes each size at b ratio times that at a. Ratios
    // close to 1 are included because the logarithmic length formula tends to 0 / 0 there.
    const site b{{3, 1}, 1 / (ratio * ratio) * a.tensor};
    const double length = integrated_length(a, b, 1);
    EXPECT_NEAR(metric_edge_length(a, b) / length, 1, tolerance) << ratio;
    const site third = metric_point_on_edge(a, b, 1.0 / 3).value();
    // The edge runs from x = 1 to x = 3, so (x - 1) / 2 is the share of its distance that the
    // point has covered.
    EXPECT_NEAR(integrated_length(a, b, (third.position.x - 1) / 2) / length, 1.0 / 3, 1e-7) << ratio;
    EXPECT_NEAR(metric_edge_length(third, b) / length, 2.0 / 3, tolerance) << ratio;
    // Gradation is the growth per unit of metric length: compounded over the whole length it gives
    // the ratio of the sizes, taken as at least 1 in either direction.
    EXPECT_NEAR(std::pow(1 + metric_gradation(a.tensor, b.tensor, {2, -1}), length), std::max(ratio, 1 / ratio), 1e-4);
  }
}

TEST(Metric, EdgesAreCutIntoEqualPieces) {
  const site a{{0, 0}, metric::isotropic(0.1)}, b{{1, 1}, metric::isotropic(0.7)};
  // The count changes where length / n and (n + 1) / length balance, at the root of n(n + 1). If
  // only even counts are allowed, 2 gives way to 4 at the root of 8, about 2.83, hence 2.8 and
  // 2.9. A least count of 3 is raised to 4 when it must be even.
  const struct {
    double length;
    piece_count allowed;
    unsigned pieces;
  } cases[] = {{0, {}, 1},
               {2.44, {}, 2},  // the turning point is the root of 2 x 3
               {2.46, {}, 3},
               {2.8, {.even = true}, 2},
               {2.9, {.even = true}, 4},
               {1, {.least = 3, .even = true}, 4},
               {1e300, {.most = 5}, 5},
               {NAN, {}, 1}};
  for (const auto& [length, allowed, pieces] : cases) {
    std::vector<site> sites{a};
    ASSERT_TRUE(discretize_edge(a, b, length, allowed, sites));
    // Only the inner points are appended. Together with a, already in the list, they number as
    // many as the pieces, and b then closes the last piece.
    ASSERT_EQ(sites.size(), pieces) << length;
    sites.push_back(b);
    for (unsigned k = 0; k < pieces; ++k)
      EXPECT_NEAR(metric_edge_length(sites[k], sites[k + 1]), metric_edge_length(a, b) / pieces, tolerance);
  }
}

TEST(Metric, WhatIsNoMetricGivesNoResult) {
  const metric good = stretched(1, 0.5, 0.2);
  // The list covers the zero tensor, a zero and a negative determinant, a negative definite
  // tensor, NaN and infinity.
  for (const metric bad : {metric{}, {1, 1, 1}, {1, 2, 1}, {-1, 0, -1}, {NAN, 0, 1}, {INFINITY, 0, INFINITY}}) {
    EXPECT_FALSE(is_positive_definite(bad));
    // So close to the first end its metric is returned as it is, and the bad one at the other end
    // does no harm.
    EXPECT_EQ(interpolate_metric(1e-13, good, bad), good);
    for (const auto& [a, b] : {std::pair(good, bad), {bad, good}, {bad, bad}}) {
      EXPECT_FALSE(interpolate_metric(0.5, a, b)) << bad.m11 << ' ' << bad.m12;
      EXPECT_FALSE(metric_union(a, b) || metric_intersection(a, b)) << bad.m11 << ' ' << bad.m12;
      std::vector<site> inner;
      EXPECT_FALSE(discretize_edge({{0, 0}, a}, {{1, 0}, b}, 5, {}, inner));
    }
  }
  EXPECT_EQ(metric_vector_length({1, 0}, good, {}), 0);
  EXPECT_EQ(metric_edge_fraction({}, 0.5, good, good), 0);
  EXPECT_EQ(metric_box_half_widths({}), point{});
  EXPECT_EQ(metric_gradation(good, good, {}), 0);
  // A change over no distance has unbounded growth, reported as the largest finite number. With
  // equal metrics, above, it is 0.
  EXPECT_EQ(metric_gradation(good, 2 * good, {}), DBL_MAX);
  // Here the distance is nonzero, but a size ratio of sqrt(2) over a length near 1e-9 overflows
  // the power and has to end at the same bound.
  EXPECT_EQ(metric_gradation(good, 2 * good, {1e-9, 0}), DBL_MAX);
}

}  // namespace
}  // namespace vorn::skerra
