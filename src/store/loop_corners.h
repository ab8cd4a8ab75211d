// Whether a closed loop of nodes has four sides that a grid can span. A loop repeats its first node at its end.
#pragma once

#include <span>
#include <vector>

#include "kernel/geometry/point.h"

namespace vorn::skerra {

/// Makes the loop start at its sharpest corner. Returns the edge count of its second side if it is four-sided, else 0.
unsigned find_corners(std::span<const point> coords, std::vector<unsigned>& loop);

/// A ribbon that curls round onto itself has four corners too, and a grid in which no element folds.
bool crosses_itself(std::span<const point> coords, std::span<const unsigned> loop);

}  // namespace vorn::skerra
