// Metrics between metrics: along an edge, and inside a triangle or a quadrilateral.
#pragma once

#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "kernel/geometry/measures.h"
#include "kernel/metric/length.h"

namespace vorn::skerra {

/// The metrics from M0 (t = 0) to M1 (t = 1) whose sizes vary linearly along the two directions that diagonalise
/// both. Each of them is a combination a M0 + b M1, and a and b follow from the sum and the product of the two size
/// ratios. So no eigenvector is needed, nothing cancels as M1 approaches M0, and isotropic metrics stay exactly so.
class metric_blend {
 public:
  /// None unless both are metrics, and near enough to each other for the fifth power of a size ratio to be a number.
  static std::optional<metric_blend> between(const metric& m0, const metric& m1) {
    constexpr double least_product = 1e-120, largest_sum = 1e60;
    const double det0 = m0.determinant(), det1 = m1.determinant();
    if (!(m0.m11 > 0 && m1.m11 > 0 && det0 > 0 && det1 > 0)) return std::nullopt;
    const double product = std::sqrt(det1 / det0);
    const double sum_of_squares = (m0.m22 * m1.m11 - 2 * m0.m12 * m1.m12 + m0.m11 * m1.m22) / det0;
    const double sum = std::sqrt(sum_of_squares + 2 * product);
    if (!(product > least_product && sum < largest_sum)) return std::nullopt;
    return metric_blend(m0, m1, sum, product);
  }

  metric interpolate(double t) const {
    if (m0_ == m1_) return m0_;
    const double s = 1 - t;
    const double sizes = s * s * product_ + s * t * sum_ + t * t;
    const double scale = 1 / (sum_ * sizes * sizes);
    return s * product_ * product_ * (s * sum_ + 2 * t) * scale * m0_ + t * (2 * s * product_ + t * sum_) * scale * m1_;
  }

 private:
  metric_blend(const metric& m0, const metric& m1, double sum, double product)
      : m0_(m0), m1_(m1), sum_(sum), product_(product) {}

  metric m0_, m1_;
  double sum_, product_;  // of the two ratios (size in M0) / (size in M1)
};

constexpr bool is_near(double t, double value) { return t - value < negligible && value - t < negligible; }

inline std::optional<metric> if_valid(const metric& m) {
  return is_positive_definite(m) ? std::optional(m) : std::nullopt;
}

/// At either end only that end's metric has to be valid.
inline std::optional<metric> interpolate_metric(double t, const metric& m0, const metric& m1) {
  if (m0 == m1 || is_near(t, 0)) return if_valid(m0);
  if (is_near(t, 1)) return if_valid(m1);
  const auto blend = metric_blend::between(m0, m1);
  return blend ? std::optional(blend->interpolate(t)) : std::nullopt;
}

inline std::optional<metric> interpolate_metric_T3(const std::array<metric, 3>& m, barycentric at) {
  if (all_isotropic(m[0], m[1], m[2]) && std::min({m[0].m11, m[1].m11, m[2].m11}) > 0) {
    if (m[0].m11 == m[1].m11 && m[1].m11 == m[2].m11) return m[0];
    const auto size = [&](unsigned i) { return 1 / std::sqrt(m[i].m11); };
    return metric::isotropic(at.l0 * size(0) + at.l1 * size(1) + (1 - at.l0 - at.l1) * size(2));
  }
  if (is_near(at.l0, 0)) return interpolate_metric(at.l1, m[2], m[1]);
  if (is_near(at.l1, 0)) return interpolate_metric(at.l0, m[2], m[0]);
  const double outward = at.l0 + at.l1;
  if (is_near(outward, 1)) return interpolate_metric(at.l1, m[0], m[1]);
  const auto on_far_edge = interpolate_metric(at.l1 / outward, m[0], m[1]);
  return on_far_edge ? interpolate_metric(outward, m[2], *on_far_edge) : std::nullopt;
}

/// `at` as in `bilinear_point_Q4`.
std::optional<metric> interpolate_metric_Q4(const std::array<metric, 4>& m, point at);

/// A point of an element with the metric interpolated there, which is zero if a corner has none.
site centroid_site(const std::array<point, 3>& p, const std::array<metric, 3>& m);
site centroid_site(const std::array<point, 4>& p, const std::array<metric, 4>& m);

/// The site at the share `t` of the metric length from `a` to `b`.
std::optional<site> metric_point_on_edge(const site& a, const site& b, double t);

/// How many pieces an edge may be cut into.
struct piece_count {
  unsigned least = 1, most = UINT_MAX;
  bool even = false;
};

/// Appends the inner sites that cut an edge of the given metric length into equal pieces of about unit length.
/// False, with nothing appended, unless both ends have a metric.
bool discretize_edge(const site& a, const site& b, double length, piece_count pieces, std::vector<site>& inner);

}  // namespace vorn::skerra
