// Where two segments meet, within a tolerance relative to their lengths.
#pragma once

#include <cfloat>

#include "kernel/geometry/point.h"

namespace vorn::skerra {

struct segment {
  point start, end;

  constexpr point direction() const { return end - start; }
  constexpr point at(double t) const { return start + t * direction(); }

  /// The parameter of the foot of the perpendicular from `p`; 0 on a segment without length.
  constexpr double project(point p) const {
    const double length_squared = squared_norm(direction());
    return length_squared > 0 ? dot(p - start, direction()) / length_squared : 0;
  }
};

constexpr bool is_within_segment(double t) { return -negligible < t && t < 1 + negligible; }

struct segment_crossing {
  double t = DBL_MAX, u = DBL_MAX;  ///< along the first and the second segment; `DBL_MAX` for parallel lines
  point position;                   ///< set if they `meet`; for an overlap, where it starts on the first segment
  bool within_p = false, within_q = false;
  bool collinear = false;

  constexpr bool meet() const { return within_p && within_q; }
};

/// The case of `intersect_segments` in which the lines do not cross.
segment_crossing overlap_of_parallel_segments(const segment& p, const segment& q);

inline segment_crossing intersect_segments(const segment& p, const segment& q) {
  const point d1 = p.direction(), d2 = q.direction(), offset = q.start - p.start;
  const double turn = cross(d1, d2);
  if (!(std::abs(turn) > std::abs(dot(d1, d2)) * negligible)) return overlap_of_parallel_segments(p, q);

  segment_crossing crossing;
  crossing.t = cross(offset, d2) / turn;
  crossing.u = cross(offset, d1) / turn;
  crossing.within_p = is_within_segment(crossing.t);
  crossing.within_q = is_within_segment(crossing.u);
  if (crossing.meet()) {
    crossing.position = p.at(crossing.t);
    crossing.u = q.project(crossing.position);
    crossing.within_q = is_within_segment(crossing.u);
  }
  return crossing;
}

}  // namespace vorn::skerra
