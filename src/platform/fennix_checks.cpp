/*
 * Checks arrays by their shape first and then by their contents, so that nothing is read outside
 * them.
 */
#include "platform/fennix_checks.h"

#include <algorithm>
#include <climits>

#include "kernel/metric/metric.h"

namespace vorn::fennix {
namespace {

constexpr std::size_t rows_of(element_type type) {
  switch (type) {
    case element_type::edge: return 2;
    case element_type::triangle: return 3;
    case element_type::mixed: return 4;
  }
  // Reached by a number that was cast to the type without being one of its values; `check_IDs`
  // then finds no matching row count.
  return 0;
}

}  // namespace

bool check_IDs(const dense2D<unsigned>& elements, element_type type, std::size_t node_count) {
  if (elements.empty()) return true;
  if (elements.rows() != rows_of(type)) return false;
  for (std::size_t e = 0; e < elements.cols(); ++e) {
    for (std::size_t corner = 0; corner < elements.rows(); ++corner) {
      const unsigned node = elements(corner, e);
      // Only four-row arrays have a corner 3, so the mark for a missing node is refused elsewhere.
      if (node >= node_count && !(corner == 3 && node == UINT_MAX)) return false;
    }
  }
  return true;
}

bool is_valid_metric(const symmetric_fixed<double, 2>& m) { return skerra::is_positive_definite({m[0], m[1], m[2]}); }

bool are_valid_metrics(const dense1D<unsigned>& nodes, const dense2D<double>& metrics) {
  if (metrics.empty()) return nodes.empty();
  // The row count, then the node's column, are tested before the entries are read.
  return metrics.rows() == 3 && std::all_of(nodes.begin(), nodes.end(), [&](unsigned node) {
           return node < metrics.cols() && is_valid_metric({metrics(0, node), metrics(1, node), metrics(2, node)});
         });
}

}  // namespace vorn::fennix
