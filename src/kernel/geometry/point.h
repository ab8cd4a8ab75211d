// Points, vectors and boxes of the plane.
#pragma once

#include <cfloat>
#include <cmath>

namespace vorn::skerra {

/// Below this a dimensionless figure (a quality, a parameter along an edge) counts as zero.
inline constexpr double negligible = 1e-12;

inline constexpr double sqrt_half = 0.7071067811865476;
inline constexpr double equilateral_height = 0.8660254037844386;  ///< over a base of 1

/// A point, or the vector between two.
struct point {
  double x = 0, y = 0;

  friend constexpr bool operator==(point, point) = default;
  friend constexpr point operator+(point a, point b) { return {a.x + b.x, a.y + b.y}; }
  friend constexpr point operator-(point a, point b) { return {a.x - b.x, a.y - b.y}; }
  friend constexpr point operator*(double s, point a) { return {s * a.x, s * a.y}; }
  friend constexpr point operator/(point a, double s) { return {a.x / s, a.y / s}; }
  constexpr point& operator+=(point v) { return *this = *this + v; }
  constexpr point& operator-=(point v) { return *this = *this - v; }
};

constexpr double dot(point a, point b) { return a.x * b.x + a.y * b.y; }
constexpr double cross(point a, point b) { return a.x * b.y - a.y * b.x; }
constexpr double squared_norm(point v) { return dot(v, v); }
constexpr double squared_distance(point a, point b) { return squared_norm(b - a); }
inline double norm(point v) { return std::sqrt(squared_norm(v)); }
inline bool is_finite(point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

/// The vector turned by a quarter, counter-clockwise.
constexpr point left_normal(point v) { return {-v.y, v.x}; }

constexpr point edge_midpoint(point a, point b) { return 0.5 * (a + b); }

/// An axis-aligned box; a new one is empty.
struct box {
  point min{DBL_MAX, DBL_MAX}, max{-DBL_MAX, -DBL_MAX};

  static constexpr box around(point centre, point half_widths) { return {centre - half_widths, centre + half_widths}; }

  constexpr void extend(point p) {
    if (p.x < min.x) min.x = p.x;
    if (p.y < min.y) min.y = p.y;
    if (p.x > max.x) max.x = p.x;
    if (p.y > max.y) max.y = p.y;
  }

  constexpr point centre() const { return edge_midpoint(min, max); }
  constexpr double larger_extent() const { return max.y - min.y > max.x - min.x ? max.y - min.y : max.x - min.x; }
};

template <class Coords, class Nodes>
box bounding_box_of_nodes(const Coords& coords, const Nodes& nodes) {
  box bounds;
  for (const unsigned node : nodes) bounds.extend(coords[node]);
  return bounds;
}

}  // namespace vorn::skerra
