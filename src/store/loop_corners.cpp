/*
 * Decides whether a closed loop of nodes can pass as a four-sided patch, and whether its outline
 * runs over itself. `find_corners` measures the angle at every node, looks for four corners, turns
 * the loop to its sharpest one and compares opposite sides by edge count and spacing.
 * `crosses_itself` works alone: it orders the edges along a slanted line and intersects those that
 * overlap there.
 */
#include "store/loop_corners.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>

#include "kernel/geometry/segments.h"

namespace vorn::skerra {
namespace {

using std::numbers::pi;

using loop_angle = std::pair<float, unsigned>;  // the angle on the left of the loop, and its place in it

/// Ascending.
std::vector<loop_angle> loop_corner_angles(std::span<const point> coords, std::span<const unsigned> loop) {
  std::vector<loop_angle> angles;
  point before = coords[loop[0]] - coords[loop[loop.size() - 2]];
  for (unsigned i = 0; i + 1 < loop.size(); ++i) {
    const point after = coords[loop[i + 1]] - coords[loop[i]];
    const double turn = std::atan2(cross(before, after), dot(before, after));
    // A left turn takes the angle below pi: a counter-clockwise square gets pi/2 at each node, a
    // clockwise one 3 pi/2. A NaN counts as straight, which also keeps the values sortable.
    angles.emplace_back(static_cast<float>(std::isnan(turn) ? pi : pi - turn), i);
    before = after;
  }
  std::sort(angles.begin(), angles.end());
  return angles;
}

/// Four inner angles between 45 and 135 degrees and none above 185, whichever way the loop runs.
bool has_four_corners(std::span<const loop_angle> angles) {
  constexpr float sharpest = 0.7853982F, bluntest = 2.3561945F, widest = 3.2288592F;
  // A full turn less each of those, for a loop that has its inside on the right.
  constexpr double outer_sharpest = 5.497787121926443, outer_bluntest = 3.926990811024801,
                   outer_widest = 3.054326121007101;
  const float least = angles.front().first, most = angles.back().first;
  const float fourth_least = angles[3].first, fourth_most = angles[angles.size() - 4].first;
  const bool counter_clockwise = least >= sharpest && fourth_least <= bluntest && most <= widest;
  const bool clockwise = most <= outer_sharpest && fourth_most >= outer_bluntest && least >= outer_widest;
  return counter_clockwise || clockwise;
}

/// Whether the `count` edges from place `first` on are spaced like those from place `opposite_end` backwards.
bool sides_match(std::span<const point> coords, std::span<const unsigned> loop, unsigned first, unsigned opposite_end,
                 unsigned count) {
  constexpr double largest_spread = 0.5;
  const auto squared_length = [&](unsigned i) { return squared_distance(coords[loop[i]], coords[loop[i + 1]]); };
  double least = DBL_MAX, most = 0;
  for (unsigned i = 0; i < count; ++i) {
    const double ratio = squared_length(first + i) / squared_length(opposite_end - i - 1);
    least = std::min(least, ratio);
    most = std::max(most, ratio);
  }
  // The ratios are of squared lengths, hence the roots. The largest ratio of lengths may be 1.5
  // times the least: squared ratios of 1 and 2.25 pass, 1 and 4 do not.
  return !(std::sqrt(most) - std::sqrt(least) > largest_spread * std::sqrt(least));
}

}  // namespace

unsigned find_corners(std::span<const point> coords, std::vector<unsigned>& loop) {
  if (loop.size() < 5) return 0;
  const auto length = static_cast<unsigned>(loop.size() - 1);
  std::vector<loop_angle> angles = loop_corner_angles(coords, loop);
  const bool four_corners = has_four_corners(angles);

  // Folds each angle to its distance from zero or a full turn, so that the sharpest corner comes
  // first whichever side is the inside. `has_four_corners` has to run earlier, as it needs the
  // unfolded angles in order.
  for (auto& [angle, place] : angles) angle = std::min(std::abs(angle), std::abs(angle - static_cast<float>(2 * pi)));
  std::partial_sort(angles.begin(), angles.begin() + 4, angles.end());
  const unsigned start = angles[0].second;
  std::rotate(loop.begin(), loop.begin() + start, loop.end() - 1);
  loop.back() = loop.front();
  if (!four_corners) return 0;

  std::array<unsigned, 3> places{};
  // Adding `length` first keeps the unsigned difference from wrapping for corners that lay before
  // `start`.
  for (unsigned k = 0; k < 3; ++k) places[k] = (angles[k + 1].second + length - start) % length;
  std::ranges::sort(places);
  const unsigned first_side = places[0], side_count = places[1] - places[0];
  // A loop of 10 edges with corners at 3, 5 and 8 has sides of 3, 2, 3 and 2 edges. Edges 0 to 2
  // are then compared with 7 down to 5, edges 3 and 4 with 9 and 8, and the result is 2.
  const bool matching = places[2] - places[1] == first_side && length - places[2] == side_count &&
                        sides_match(coords, loop, 0, places[2], first_side) &&
                        sides_match(coords, loop, first_side, length, side_count);
  return matching ? side_count : 0;
}

bool crosses_itself(std::span<const point> coords, std::span<const unsigned> loop) {
  // Only edges whose shadows on a line overlap are compared. It is slanted, so that no usual side shrinks to a point.
  constexpr point line{1, 0.618};
  const auto shadow_of = [&](point p) { return dot(p - coords[loop[0]], line); };
  std::vector<segment> edges;
  for (std::size_t i = 0; i + 1 < loop.size(); ++i) {
    segment& e = edges.emplace_back(segment{coords[loop[i]], coords[loop[i + 1]]});
    // Edges without a finite shadow cannot be ordered, so such a loop is reported as crossing.
    if (!std::isfinite(shadow_of(e.start) - shadow_of(e.end))) return true;
    if (shadow_of(e.end) < shadow_of(e.start)) std::swap(e.start, e.end);
  }
  std::ranges::sort(edges, {}, [&](const segment& e) { return shadow_of(e.start); });

  const auto is_inner = [](double t) { return negligible < t && t < 1 - negligible; };
  for (auto e = edges.begin(); e != edges.end(); ++e) {
    // The edges ascend by the shadow of their start, so the first that begins beyond the end of
    // `e` ends the search.
    for (auto other = e + 1; other != edges.end() && shadow_of(other->start) < shadow_of(e->end); ++other) {
      if (other->start == e->start || other->end == e->end) continue;
      const segment_crossing crossing = intersect_segments(*e, *other);
      // A meeting point inside one of the two edges is enough, so a node that touches the middle
      // of another edge counts, while edges that join at their ends do not.
      if (crossing.meet() && (is_inner(crossing.t) || is_inner(crossing.u))) return true;
    }
  }
  return false;
}

}  // namespace vorn::skerra
