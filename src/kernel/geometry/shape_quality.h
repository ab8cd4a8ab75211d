// Shape quality: 1 for the equilateral triangle and the square, 0 for a flat element, negative for a folded one.
//
//   q = c x (least cross product of two consecutive sides) / (perimeter x longest side or diagonal)
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "kernel/geometry/lanes.h"
#include "kernel/geometry/measures.h"
#include "kernel/metric/metric.h"

namespace vorn::skerra {

/// An element of N corners, ready to be measured in any metric. A metric scales every cross product by the root of
/// its determinant, so only the lengths have to be taken anew, and no point is ever mapped.
template <std::size_t N>
class metric_frame {
 public:
  explicit metric_frame(const std::array<point, N>& p) {
    const auto pair = [&](std::size_t i, std::size_t j) { return vector_pair::of(p[i], p[j]); };
    if constexpr (N == 4) {
      const vector_pair even = pair(1, 3) - pair(0, 2), odd = pair(2, 0) - pair(1, 3);
      chords_ = {even, odd, pair(2, 3) - pair(0, 1)};
      const vector_pair next_even{{even.x[1], even.x[0]}, {even.y[1], even.y[0]}};
      least_turn_ = min_of(min_of(cross(even, odd), cross(odd, next_even)));
    } else {
      chords_ = {pair(1, 2) - pair(0, 1), pair(0, 0) - pair(2, 0)};
      least_turn_ = cross(p[0] - p[2], p[1] - p[0]);
    }
  }

  double shape_quality() const {
    return quality_from(1, [](const vector_pair& v) { return v.x * v.x + v.y * v.y; });
  }

  /// The Euclidean shape if `given` is not a metric.
  double shape_quality(const metric& given) const {
    const metric m = given.or_euclidean();
    return quality_from(m.determinant(),
                        [&](const vector_pair& v) { return metric_pair::of(m, m).squared_lengths(v); });
  }

  /// The geometric mean of the shapes in the metrics of the corners; for a folded element the worst of them.
  template <class... Metrics>
  double element_quality(const metric& first, const Metrics&... others) const {
    static_assert(1 + sizeof...(others) == N);
    if (all_isotropic(first, others...)) return shape_quality();
    if (((others == first) && ...)) return shape_quality(first);
    double product = 1, least = 1;
    for (const double shape : {shape_quality(first), shape_quality(others)...}) {
      product *= shape;
      least = std::min(least, shape);
    }
    if (least <= 0) return product == 0 ? 0 : least;
    return N == 4 ? std::sqrt(std::sqrt(product)) : std::cbrt(product);
  }

 private:
  static constexpr double normalisation = N == 4 ? 5.656854249492381 : 3.4641016151377544;  // 4 sqrt 2, 2 sqrt 3

  template <class SquaredLengths>
  double quality_from(double determinant, SquaredLengths squared_lengths) const {
    const lanes first = squared_lengths(chords_[0]), second = squared_lengths(chords_[1]);
    const double perimeter = sum_of(sqrt_of(first) + sqrt_of(second));
    lanes longest = max_of(first, second);
    if constexpr (N == 4) longest = max_of(longest, squared_lengths(chords_[2]));
    const double quality = normalisation * least_turn_ / (perimeter * std::sqrt(max_of(longest) / determinant));
    if (std::abs(quality) <= 1) return quality;
    // A little more is rounding. Anything else comes of an extent that is zero, or out of the range of numbers.
    return std::abs(quality) < 2 ? std::copysign(1, quality) : 0;
  }

  std::array<vector_pair, N - 1> chords_;  // the sides in two pairs (a triangle's fourth is zero), then the diagonals
  double least_turn_;
};

inline double shape_quality_T3_2d(point a, point b, point c) { return metric_frame<3>({a, b, c}).shape_quality(); }
inline double shape_quality_Q4_2d(const std::array<point, 4>& p) { return metric_frame<4>(p).shape_quality(); }

/// The Euclidean quality of an element.
template <class Element>
double shape_quality(std::span<const point> coords, const Element& e) {
  if constexpr (std::tuple_size_v<Element> == 4)
    if (is_quad(e)) return shape_quality_Q4_2d(at_corners<4>(coords, e));
  return shape_quality_T3_2d(coords[e[0]], coords[e[1]], coords[e[2]]);
}

/// The quality of an element under the metrics of its nodes: the figure that the stores keep.
template <class Element>
[[gnu::flatten]] double element_quality(std::span<const point> coords, std::span<const metric> metrics,
                                        const Element& e) {
  const metric &a = metrics[e[0]], &b = metrics[e[1]], &c = metrics[e[2]];
  if constexpr (std::tuple_size_v<Element> == 4)
    if (is_quad(e)) return metric_frame<4>(at_corners<4>(coords, e)).element_quality(a, b, c, metrics[e[3]]);
  return metric_frame<3>(at_corners<3>(coords, e)).element_quality(a, b, c);
}

}  // namespace vorn::skerra
