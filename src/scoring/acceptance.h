// How a change of the mesh is weighed: shape against size, and the new against the old.
#pragma once

#include <algorithm>
#include <cmath>

#include "kernel/geometry/point.h"
#include "scoring/power_table.h"

namespace vorn::skerra {

/// quality^exponent x length_term^(1 - exponent); from an exponent of 1 on, the quality alone.
inline double soften_to_reference(double quality, double length_term, double exponent) {
  return exponent >= 1 ? quality : std::pow(quality / length_term, exponent) * length_term;
}

/// The same, faster, for an exponent below 1.
inline double soften_to_reference(double quality, double length_term, const power_table& shape_power) {
  return shape_power(quality / length_term) * length_term;
}

/// What a change has to achieve.
struct acceptance {
  double quality_factor;  ///< the share of the old worst quality that the new elements must keep
  double gain_threshold;  ///< what the new score over the old one must exceed
  double exponent;        ///< the weight of shape against size

  /// Any change that leaves no element flat.
  static constexpr acceptance anything_sound(double shape_weight) { return {negligible, negligible, shape_weight}; }

  bool weighs_lengths() const { return exponent < 1; }
  double score(double quality, double length_term) const { return soften_to_reference(quality, length_term, exponent); }
  double quality_floor(double old_quality, double least = negligible) const {
    return std::max(old_quality * quality_factor, least);
  }
};

}  // namespace vorn::skerra
