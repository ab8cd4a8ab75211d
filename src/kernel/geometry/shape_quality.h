// Shape quality: 1 for the equilateral triangle and the square, 0 for a flat element, negative for a folded one.
//
//   q = c x (least cross product of two consecutive sides) / (perimeter x longest side or diagonal)
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "kernel/geometry/measures.h"
#include "kernel/metric/metric.h"

namespace vorn::skerra {

/// An element of N corners, ready to be measured in any metric. A metric scales every cross product by the root of
/// its determinant, so only the lengths have to be taken anew, and no point is ever mapped.
template <std::size_t N>
class metric_frame {
 public:
  explicit metric_frame(const std::array<point, N>& p) {
    for (std::size_t i = 0; i < N; ++i) chords_[i] = p[(i + 1) % N] - p[i];
    least_turn_ = cross(chords_[N - 1], chords_[0]);
    if constexpr (N == 4) {
      chords_[4] = p[2] - p[0];
      chords_[5] = p[3] - p[1];
      for (std::size_t i = 1; i < N; ++i) least_turn_ = std::min(least_turn_, cross(chords_[i - 1], chords_[i]));
    }
  }

  double shape_quality() const {
    return quality_from(least_turn_, [](point chord) { return squared_norm(chord); });
  }

  /// The Euclidean shape if `m` is not a metric.
  double shape_quality(const metric& m) const {
    const double determinant = m.determinant();
    if (!(m.m11 > 0 && determinant > 0)) return shape_quality();
    return quality_from(least_turn_ * std::sqrt(determinant), [&](point chord) { return m.squared_length(chord); });
  }

  /// The geometric mean of the shapes in the metrics of the corners; for a folded element the worst of them.
  double element_quality(const std::array<metric, N>& metrics) const {
    if (std::ranges::all_of(metrics, &metric::is_isotropic)) return shape_quality();
    if (std::ranges::count(metrics, metrics[0]) == N) return shape_quality(metrics[0]);
    double product = 1, least = 1;
    for (const metric& m : metrics) {
      const double quality = shape_quality(m);
      product *= quality;
      least = std::min(least, quality);
    }
    if (least <= 0) return product == 0 ? 0 : least;
    return N == 4 ? std::sqrt(std::sqrt(product)) : std::cbrt(product);
  }

 private:
  static constexpr double normalisation = N == 4 ? 5.656854249492381 : 3.4641016151377544;  // 4 sqrt 2, 2 sqrt 3

  template <class SquaredLength>
  double quality_from(double turn, SquaredLength squared_length) const {
    double perimeter = 0, longest = 0;
    for (std::size_t i = 0; i < N; ++i) {
      const double length = std::sqrt(squared_length(chords_[i]));
      perimeter += length;
      longest = std::max(longest, length);
    }
    if constexpr (N == 4)
      longest = std::max(longest, std::sqrt(std::max(squared_length(chords_[4]), squared_length(chords_[5]))));
    const double extent = perimeter * longest;
    if (!(extent > 0 && extent <= DBL_MAX)) return 0;
    return std::min(1.0, std::max(-1.0, normalisation * turn / extent));
  }

  std::array<point, N == 4 ? 6 : 3> chords_;  // the sides, then the diagonals
  double least_turn_;
};

inline double shape_quality_T3_2d(point a, point b, point c) { return metric_frame<3>({a, b, c}).shape_quality(); }
inline double shape_quality_Q4_2d(const std::array<point, 4>& p) { return metric_frame<4>(p).shape_quality(); }

/// The Euclidean quality of an element.
template <class Element>
double shape_quality(std::span<const point> coords, const Element& e) {
  if constexpr (std::tuple_size_v<Element> == 4)
    if (is_quad(e)) return shape_quality_Q4_2d(at_corners<4>(coords, e));
  return metric_frame<3>(at_corners<3>(coords, e)).shape_quality();
}

/// The quality of an element under the metrics of its nodes: the figure that the stores keep.
template <class Element>
double element_quality(std::span<const point> coords, std::span<const metric> metrics, const Element& e) {
  if constexpr (std::tuple_size_v<Element> == 4)
    if (is_quad(e)) return metric_frame<4>(at_corners<4>(coords, e)).element_quality(at_corners<4>(metrics, e));
  return metric_frame<3>(at_corners<3>(coords, e)).element_quality(at_corners<3>(metrics, e));
}

}  // namespace vorn::skerra
