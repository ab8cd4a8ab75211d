// The mesher as a holder of settings. Its `run` stands above all layers, in interface/run.cpp.
#include "vorn/skerra/mesher.h"

namespace vorn::skerra {

const char* version() { return SKERRA_VERSION; }

mesher::mesher() = default;

mesher::mesher(operating_mode_type settings) : mode(settings) {}

void mesher::operating_mode_type::reset() { *this = {}; }

int mesher::operating_mode_type::check() const {
  const auto is_weight = [](double weight) { return weight >= 0 && weight <= 1; };
  if (uniform_metric_blend < 0) return mode_check_blend;
  if (!is_weight(shape_weight)) return mode_check_shape_weight;
  if (!is_weight(quad_weight)) return mode_check_quad_weight;
  if (min_quad_quality < 0) return mode_check_min_quad_quality;
  // A NaN would pass every later comparison with the spacing, and refinement would put nodes anywhere.
  if (!(refinement_spacing > 0)) return mode_check_spacing;
  return 0;
}

bool mesher::operating_mode_type::valid() const { return check() == 0; }

}  // namespace vorn::skerra
