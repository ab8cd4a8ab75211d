/*
 * Turns shares of metric length into sites along an edge, and blends corner metrics inside an
 * element. The edge functions first build one `metric_blend`, which fails unless both end metrics
 * are usable, and then place each site through the same helper. The element functions rest on
 * `interpolate_metric`, and their centroid forms turn a failure into the zero metric.
 */
#include "kernel/metric/interpolation.h"

namespace vorn::skerra {
namespace {

// The share `t` is one of metric length, while the blend runs over the Euclidean fraction, so `t`
// is converted once and `x` serves both position and tensor.
site site_on_edge(const site& a, const site& b, const metric_blend& blend, double t) {
  const point along = b.position - a.position;
  const double x = metric_edge_fraction(along, t, a.tensor, b.tensor);
  return {a.position + x * along, blend.interpolate(x)};
}

/// Rounds at the geometric mean of two neighbouring counts, where the pieces are as much too long as too short.
unsigned count_pieces(double length, piece_count pieces) {
  // A length of 2.4 gives 2 pieces, as 5.76 is below 2 x 3, and 2.5 gives 3, as 6.25 is above. For
  // even counts the neighbours are 2 apart: 2.9 gives 4, as 8.41 exceeds 2 x 4.
  const double unit = pieces.even ? 2 : 1;
  const double below = std::trunc(length / unit) * unit;
  const double nearest = length * length > below * (below + unit) ? below + unit : below;
  const double wanted = std::max({1.0, static_cast<double>(pieces.least), nearest});
  // The limit is applied while still in doubles, because converting a value beyond the range of
  // `unsigned` is undefined.
  const auto count = static_cast<unsigned>(std::min(wanted, static_cast<double>(pieces.most)));
  return pieces.even ? count + count % 2 : count;
}

}  // namespace

std::optional<metric> interpolate_metric_Q4(const std::array<metric, 4>& m, point at) {
  const double s = (at.x + 1) / 2, t = (at.y + 1) / 2;
  // The sides come first so that a point on one depends on its two corners alone; an invalid
  // metric elsewhere does no harm.
  if (is_near(t, 0)) return interpolate_metric(s, m[0], m[1]);
  if (is_near(s, 0)) return interpolate_metric(t, m[0], m[3]);
  if (is_near(t, 1)) return interpolate_metric(s, m[3], m[2]);
  if (is_near(s, 1)) return interpolate_metric(t, m[1], m[2]);
  const auto bottom = interpolate_metric(s, m[0], m[1]), top = interpolate_metric(s, m[3], m[2]);
  return bottom && top ? interpolate_metric(t, *bottom, *top) : std::nullopt;
}

site centroid_site(const std::array<point, 3>& p, const std::array<metric, 3>& m) {
  return {centroid_T3(p), interpolate_metric_T3(m, {1.0 / 3, 1.0 / 3}).value_or(metric{})};
}

site centroid_site(const std::array<point, 4>& p, const std::array<metric, 4>& m) {
  return {centroid_Q4(p), interpolate_metric_Q4(m, {0, 0}).value_or(metric{})};
}

std::optional<site> metric_point_on_edge(const site& a, const site& b, double t) {
  const auto blend = metric_blend::between(a.tensor, b.tensor);
  return blend ? std::optional(site_on_edge(a, b, *blend, t)) : std::nullopt;
}

bool discretize_edge(const site& a, const site& b, double length, piece_count pieces, std::vector<site>& inner) {
  const auto blend = metric_blend::between(a.tensor, b.tensor);
  if (!blend) return false;
  const unsigned count = count_pieces(length, pieces);
  // Starts at 1 and stops before `count`, so neither end is appended: 3 pieces add the sites at
  // 1/3 and 2/3, in order from `a` to `b`.
  for (unsigned j = 1; j < count; ++j) inner.push_back(site_on_edge(a, b, *blend, static_cast<double>(j) / count));
  return true;
}

}  // namespace vorn::skerra
