// Lengths in a metric that changes along the way. Between two sites the size is taken to vary linearly, which makes
// the exact length a logarithmic mean.
#pragma once

#include <algorithm>
#include <cmath>

#include "kernel/metric/metric.h"

namespace vorn::skerra {

/// The logarithmic means of 1 and two ratios that are not below it: (ratio - 1) / ln(ratio).
inline lanes log_mean(lanes ratio) {
  constexpr double series_limit = 0.1;  // closer than this, the closed form cancels
  const lanes excess = ratio - 1, r = excess / 2;
  lanes mean = 1 + r - r * r * (1.0 / 3) * (1 - r + 19.0 / 15 * (r * r));
  if (max_of(excess) < series_limit) return mean;
  for (const int k : {0, 1})
    if (excess[k] >= series_limit) mean[k] = excess[k] / std::log(ratio[k]);
  return mean;
}

/// The lengths of two vectors, from their squared lengths in the metrics at their starts and at their ends. 0 for one
/// that lacks either.
inline lanes blended_lengths(lanes at_start, lanes at_end) {
  const lanes low = min_of(at_end, at_start), high = max_of(at_start, at_end);
  const lanes lengths = sqrt_of(high) / log_mean(sqrt_of(high / low));
  return ((low > 0) & (lengths > 0)) ? lengths : lanes{};
}

/// The length of `v` when its metric passes from `m0` to `m1`.
inline double metric_vector_length(point v, const metric& m0, const metric& m1) {
  return blended_lengths(lanes{m0.squared_length(v), 1}, lanes{m1.squared_length(v), 1})[0];
}

/// The same for two vectors, at the price of one.
inline lanes metric_vector_lengths(const vector_pair& v, const metric_pair& m0, const metric_pair& m1) {
  return blended_lengths(m0.squared_lengths(v), m1.squared_lengths(v));
}

inline double metric_edge_length(const site& a, const site& b) {
  return metric_vector_length(b.position - a.position, a.tensor, b.tensor);
}

/// How close a metric length is to 1, from either side.
constexpr double length_term(double length) { return length > 1 ? 1 / length : length; }

/// The size that `m` asks for along a unit vector; the quadratic form itself where that is not positive.
inline double size_along(point unit, const metric& m) {
  const double square = m.squared_length(unit);
  return square > 0 ? 1 / std::sqrt(square) : square;
}

/// The largest ratio between the sizes of two metrics along the axes, either way round.
inline double size_ratio(const metric& a, const metric& b) {
  const auto ratio = [](double x, double y) { return x < y ? y / x : x / y; };
  return a == b ? 1 : std::sqrt(std::max({1.0, ratio(a.m11, b.m11), ratio(a.m22, b.m22)}));
}

/// The Euclidean fraction of an edge at which the share `t` of its metric length is reached, where `l0` and `l1` are
/// its lengths in the metrics of its start and its end.
inline double geometric_fraction(double t, double l1, double l0) {
  const double r = l0 / l1, excess = r - 1;
  const bool closed_form_cancels = 0.999 <= r && r <= 1.001;
  const double x = closed_form_cancels
                       ? t * (1 + excess * (t - 1) / 2 * (1 + excess * (t - 2) / 3 * (1 + excess * (t - 3) / 4)))
                       : (std::pow(r, t) - 1) / excess;
  return 0 <= t && t <= 1 ? std::clamp(x, 0.0, 1.0) : x;
}

inline double metric_edge_fraction(point v, double t, const metric& m0, const metric& m1) {
  const double square0 = m0.squared_length(v), square1 = m1.squared_length(v);
  return square0 > 0 && square1 > 0 ? geometric_fraction(t, std::sqrt(square1), std::sqrt(square0)) : 0;
}

/// The growth of the size per unit of metric length along `v`; `DBL_MAX` for a jump.
inline double metric_gradation(const metric& m0, const metric& m1, point v) {
  const double length = metric_vector_length(v, m0, m1);
  if (length == 0) return m0 == m1 ? 0 : DBL_MAX;
  if (!(length < DBL_MAX)) return 0;
  const double square0 = m0.squared_length(v), square1 = m1.squared_length(v);
  const double gradation = std::pow(std::max(square0, square1) / std::min(square0, square1), 0.5 / length) - 1;
  return std::isfinite(gradation) ? gradation : DBL_MAX;
}

/// How far the size `h0` has to go towards `h1`, at the given Euclidean distance, to keep the gradation limit.
inline double gradation_weight(double h0, double h1, double distance, double limit) {
  const double step = std::abs(h1 - h0);
  return step > 0 ? std::max(0.0, 1 - std::log(1 + limit) * distance / step) : 0;
}

}  // namespace vorn::skerra
