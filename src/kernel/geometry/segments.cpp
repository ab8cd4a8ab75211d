/*
 * Settles whether two parallel segments share a stretch, first by the gap between their lines and
 * then by clipping the projection of the second onto the first.
 */
#include "kernel/geometry/segments.h"

#include <algorithm>

namespace vorn::skerra {
namespace {

double distance_across(point offset, point direction) {
  const double length = norm(direction);
  return length > 0 ? std::abs(cross(offset, direction)) / length : 0;
}

}  // namespace

segment_crossing overlap_of_parallel_segments(const segment& p, const segment& q) {
  const point offset = q.start - p.start;
  const double gap = std::min(distance_across(offset, p.direction()), distance_across(offset, q.direction()));

  // Both tolerances must hold, so the shorter segment sets the limit.
  segment_crossing crossing;
  crossing.within_p = gap <= negligible * norm(p.direction());
  crossing.within_q = gap <= negligible * norm(q.direction());
  if (!crossing.meet()) return crossing;

  const double s0 = p.project(q.start), s1 = p.project(q.end);
  double low = std::min(s0, s1), high = std::max(s0, s1);
  // Clipping to [0, 1] happens only where the stretch straddles a bound: -0.5 to 0.4 becomes 0 to
  // 0.4 and t = 0, but 1.2 to 1.5 stays outside and fails the test for `collinear`.
  if (low < 0 && 0 < high) low = 0;
  if (low < 1 && 1 < high) high = 1;
  crossing.t = low > 0 ? low : std::min(high, 0.0);
  crossing.within_p = crossing.within_q = crossing.collinear = low >= 0 && high <= 1;
  if (crossing.collinear) {
    crossing.position = p.at(crossing.t);
    crossing.u = q.project(crossing.position);
    crossing.within_q = is_within_segment(crossing.u);
  }
  return crossing;
}

}  // namespace vorn::skerra
