// Two doubles that every 64-bit processor works on at once. Each lane rounds exactly as a single double would.
#pragma once

#include <cmath>

#include "kernel/geometry/point.h"

namespace vorn::skerra {

using lanes = double __attribute__((vector_size(2 * sizeof(double))));

inline lanes sqrt_of(lanes v) { return lanes{std::sqrt(v[0]), std::sqrt(v[1])}; }
inline lanes min_of(lanes a, lanes b) { return a < b ? a : b; }
inline lanes max_of(lanes a, lanes b) { return a > b ? a : b; }

inline double sum_of(lanes v) { return v[0] + v[1]; }
inline double min_of(lanes v) { return v[0] < v[1] ? v[0] : v[1]; }
inline double max_of(lanes v) { return v[0] > v[1] ? v[0] : v[1]; }

/// Two vectors of the plane, one in each lane.
struct vector_pair {
  lanes x, y;

  static vector_pair of(point a, point b) { return {lanes{a.x, b.x}, lanes{a.y, b.y}}; }

  friend vector_pair operator-(const vector_pair& a, const vector_pair& b) { return {a.x - b.x, a.y - b.y}; }
  friend lanes cross(const vector_pair& a, const vector_pair& b) { return a.x * b.y - a.y * b.x; }
};

}  // namespace vorn::skerra
