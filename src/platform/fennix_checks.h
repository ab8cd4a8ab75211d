// Tests of a host's connectivities and metrics. They trust nothing, not even the shapes of the arrays.
#pragma once

#include <cstddef>

#include "vorn/dense1D.h"
#include "vorn/dense2D.h"
#include "vorn/symmetric_fixed.h"

namespace vorn::fennix {

/// What the columns of a connectivity are.
enum class element_type : unsigned {
  edge = 3,      ///< 2 rows
  mixed = 5,     ///< 4 rows; the fourth node of a triangle is `UINT_MAX`
  triangle = 6,  ///< 3 rows
};

/// Whether `elements` is empty, or has the rows of its type and names only nodes below `node_count`.
bool check_IDs(const dense2D<unsigned>& elements, element_type type, std::size_t node_count);

/// Whether `m` is finite and positive definite.
bool is_valid_metric(const symmetric_fixed<double, 2>& m);

/// Whether `metrics` is empty or has 3 rows, and has a valid column for each of `nodes`.
bool are_valid_metrics(const dense1D<unsigned>& nodes, const dense2D<double>& metrics);

}  // namespace vorn::fennix
