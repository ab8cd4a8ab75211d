// Stands a quadrilateral on an edge of the front: as square as it can be in the field, with new sides of unit length.
//
//    3 ------- 2
//    |         |      the part that is still to be meshed
//    a ------> b
#pragma once

#include <array>
#include <optional>

#include "kernel/field/metric_field_locator.h"
#include "scoring/power_table.h"

namespace vorn::skerra {

/// The corners above a and above b; none if no sound quadrilateral stays within the field. The exponent of
/// `shape_power` weighs shape against size.
std::optional<std::array<field_site, 2>> front_point(const field_site& a, const field_site& b,
                                                     metric_field_locator& field, const power_table& shape_power);

}  // namespace vorn::skerra
