// The boundary for a mesh of twice the size.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "kernel/geometry/point.h"
#include "kernel/topology/hard_entity_set.h"

namespace vorn::skerra {

/// A boundary with every other node skipped.
struct coarse_boundary {
  std::vector<edge> edges;
  std::vector<unsigned> middle_nodes;  ///< for each edge the node that it skips
};

/// Appends one edge for every two of the chain of nodes.
void halve_chain(std::span<const unsigned> chain, coarse_boundary& coarse);

/// None if some chain of hard edges, from junction to junction or once round, has an odd number of them.
std::optional<coarse_boundary> halve_chains(std::span<const point> coords, const hard_entity_set& hard);

}  // namespace vorn::skerra
