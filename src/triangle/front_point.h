// Stands a quadrilateral on an edge of the front: as square as it can be in the field, with new sides of unit length.
//
//    3 ------- 2
//    |         |      the part that is still to be meshed
//    a ------> b
#pragma once

#include <array>
#include <optional>

#include "kernel/field/metric_field_locator.h"

namespace vorn::skerra {

/// The corners above a and above b; none if no sound quadrilateral stays within the field.
std::optional<std::array<field_site, 2>> front_point(const field_site& a, const field_site& b,
                                                     metric_field_locator& field, double shape_weight);

}  // namespace vorn::skerra
