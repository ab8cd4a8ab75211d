// Euclidean measures of single elements: areas, angles, centroids and barycentric coordinates.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <span>

#include "kernel/geometry/point.h"
#include "kernel/topology/element.h"

namespace vorn::skerra {

/// The values at the first N corners of an element.
template <std::size_t N, class Values, class Element>
constexpr auto at_corners(const Values& values, const Element& e) {
  std::array<typename Values::value_type, N> result;
  for (std::size_t i = 0; i < N; ++i) result[i] = values[e[i]];
  return result;
}

constexpr double twice_area_T3(point a, point b, point c) { return cross(a - c, b - c); }
constexpr double twice_area_Q4(const std::array<point, 4>& p) { return cross(p[2] - p[0], p[3] - p[1]); }

/// Negative for a clockwise element.
template <class Element>
constexpr double twice_area(std::span<const point> coords, const Element& e) {
  if (!is_quad(e)) return twice_area_T3(coords[e[0]], coords[e[1]], coords[e[2]]);
  return twice_area_Q4({coords[e[0]], coords[e[1]], coords[e[2]], coords[e.back()]});
}

/// The interior angle at corner `i`; negative where the corner is reflex or folded.
template <class Element>
double corner_angle(std::span<const point> coords, const Element& e, unsigned i) {
  const point ahead = coords[corner(e, i + 1)] - coords[e[i]];
  const point behind = coords[corner_before(e, i)] - coords[e[i]];
  return std::atan2(cross(ahead, behind), dot(ahead, behind));
}

constexpr point centroid_T3(const std::array<point, 3>& p) { return 1.0 / 3 * (p[0] + p[1] + p[2]); }
constexpr point centroid_Q4(const std::array<point, 4>& p) { return 0.25 * (p[0] + p[1] + p[2] + p[3]); }

/// `at` lies in [-1, 1] x [-1, 1], with the first corner at (-1, -1) and the third at (1, 1).
constexpr point bilinear_point_Q4(const std::array<point, 4>& p, point at) {
  const double s = (at.x + 1) / 2, t = (at.y + 1) / 2;
  return (1 - s) * (1 - t) * p[0] + s * (1 - t) * p[1] + s * t * p[2] + (1 - s) * t * p[3];
}

/// The weights of a triangle's first two corners; the third has the rest.
struct barycentric {
  double l0, l1;

  /// The least of the three, with the third scaled like a distance from the reference triangle's hypotenuse.
  constexpr double most_negative() const { return std::min({l0, l1, (1 - l0 - l1) * sqrt_half}); }
};

/// None in a clockwise or flat triangle.
constexpr std::optional<barycentric> barycentric_T3(const std::array<point, 3>& p, point x) {
  const point a = p[0] - p[2], b = p[1] - p[2], d = x - p[2];
  const double determinant = cross(a, b);
  if (!(determinant > 0)) return std::nullopt;
  return barycentric{cross(d, b) / determinant, cross(a, d) / determinant};
}

}  // namespace vorn::skerra
