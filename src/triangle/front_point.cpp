/*
 * Completes a quadrilateral on the left of a directed edge by searching for its two far corners. A
 * first height comes from the metrics at both ends; then up to ten steps shift the far corners,
 * reading the metric anew at each place, until the new sides are near unit length or a step no
 * longer pays. A search that yields nothing starts over from half the height. The quadrilateral is
 * copied when accepted, so a later step that fails cannot spoil it.
 */
#include "triangle/front_point.h"

#include "kernel/geometry/shape_quality.h"
#include "scoring/acceptance.h"

namespace vorn::skerra {
namespace {

// Corners 0 and 1 are the ends of the edge and stay put; only 2 and 3 are moved.
struct standing_quad {
  std::array<field_site, 4> corners;

  std::array<point, 4> positions() const {
    return {corners[0].position, corners[1].position, corners[2].position, corners[3].position};
  }
  double quality() const {
    const auto& [a, b, c, d] = corners;
    return metric_frame<4>(positions()).element_quality(a.tensor, b.tensor, c.tensor, d.tensor);
  }

  /// False if the field does not reach there.
  bool move_corner(unsigned k, point move, metric_field_locator& field) {
    const auto found = field.find_metric(corners[k].position + move, corners[k].element);
    if (found) corners[k] = *found;
    return found.has_value();
  }
};

/// How far the three new sides are from unit length, and the moves of the two far corners that would help.
struct side_strain {
  double least_term = 1, largest_error = 0;
  point move2, move3;
};

std::optional<side_strain> measure_sides(const standing_quad& quad, metric_field_locator& field) {
  constexpr double least_growth = -0.5, most_growth = 1;  // of a side in one step, as a share of its length
  side_strain strain;
  std::array<point, 3> stretches;
  constexpr std::array<edge, 3> new_sides{{{0, 3}, {1, 2}, {2, 3}}};
  for (unsigned k = 0; k < 3; ++k) {
    const field_site &from = quad.corners[new_sides[k].from], &to = quad.corners[new_sides[k].to];
    const auto length = field.trace_path(from, to);
    if (!length) return std::nullopt;
    const double inverse = 1 / *length;
    // Lengths 2 and 0.5 both give a term of 0.5, but the error below is 0.5 for the first and 1
    // for the second.
    strain.least_term = std::min({strain.least_term, *length, inverse});
    strain.largest_error = std::max(strain.largest_error, std::abs(inverse - 1));
    // The clamped share is halved: a side of length 4 gives sqrt(0.25) - 1 = -0.5, hence a stretch
    // of minus a quarter of the side.
    stretches[k] = std::clamp(std::sqrt(inverse) - 1, least_growth, most_growth) / 2 * (to.position - from.position);
  }
  // Side 2-3 has two movable ends, so each takes half of its stretch; the other two sides hang on
  // a fixed corner.
  strain.move3 = stretches[0] + 0.5 * stretches[2];
  strain.move2 = stretches[1] - 0.5 * stretches[2];
  return strain;
}

/// The height of the first guess: between that of a square on the edge and that of unit length.
point first_offset(const site& a, const site& b, const power_table& shape_power) {
  const double length = norm(b.position - a.position);
  const point along = (b.position - a.position) / length, normal = left_normal(along);
  const double across_a = size_along(normal, a.tensor), across_b = size_along(normal, b.tensor);
  const double aspects = across_a / size_along(along, a.tensor) + across_b / size_along(along, b.tensor);
  const double heights = across_a + across_b;
  // With size 2 everywhere and an edge of length 3, the base is 3 * 2 / 4 = 1.5: exponent 1 gives
  // height 3, a square, and exponent 0 gives 2, unit length.
  return shape_power(length * aspects / heights) * heights / 2 * normal;
}

struct rated_quad {
  standing_quad quad;
  double quality;
};

std::optional<rated_quad> ideal_front_point(standing_quad quad, point offset, metric_field_locator& field,
                                            const power_table& shape_power) {
  constexpr unsigned most_iterations = 10;
  constexpr double close_enough = 0.02;

  std::optional<rated_quad> accepted;
  double reference_term = 0, reference_quality = 0, accepted_score = 1;
  point move2 = offset, move3 = offset;
  for (unsigned iteration = 0; iteration < most_iterations; ++iteration) {
    if (!quad.move_corner(3, move3, field) || !quad.move_corner(2, move2, field)) break;
    const auto strain = measure_sides(quad, field);
    if (!strain) break;
    const double quality = quad.quality();
    // While a side is far off, any step that brings it closer is taken, whatever it does to the shape.
    if (iteration == 0 || (strain->least_term < sqrt_half && strain->least_term > reference_term)) {
      reference_term = strain->least_term;
      reference_quality = quality;
      accepted_score = 1;
    } else {
      const double score =
          soften_to_reference(quality / reference_quality, strain->least_term / reference_term, shape_power);
      // Both ratios are 1 at the reference, so 1 is the first score to match; the negated test
      // also stops on NaN.
      if (!(score >= accepted_score)) break;
      accepted_score = score;
    }
    accepted = {quad, quality};
    if (!(strain->largest_error > close_enough)) break;
    // From here on the moves start from where the corners stand, no longer from a and b.
    move2 = strain->move2;
    move3 = strain->move3;
  }
  return accepted;
}

}  // namespace

std::optional<std::array<field_site, 2>> front_point(const field_site& a, const field_site& b,
                                                     metric_field_locator& field, const power_table& shape_power) {
  constexpr unsigned most_tries = 6;
  point offset = first_offset(a, b, shape_power);
  // An edge of zero length has divided by zero above and ends here.
  if (!is_finite(offset)) return std::nullopt;
  for (unsigned tries = 0; tries < most_tries; ++tries, offset = offset / 2) {
    const auto found = ideal_front_point({{a, b, b, a}}, offset, field, shape_power);
    if (!found) continue;
    // Only a search that found nothing is repeated at half the height; a flat or inverted result
    // ends the attempts.
    if (!(found->quality > negligible && twice_area_Q4(found->quad.positions()) > 0)) break;
    return {{found->quad.corners[3], found->quad.corners[2]}};
  }
  return std::nullopt;
}

}  // namespace vorn::skerra
