// A numbering in which nodes that are close in a graph get close numbers.
#pragma once

#include <vector>

#include "kernel/topology/csr_graph.h"

namespace vorn::skerra {

/// The nodes that have a neighbour, in Cuthill-McKee order (not reversed): component by component, breadth first
/// from a pseudo-peripheral node, the neighbours of each node by increasing remaining degree.
std::vector<unsigned> cuthill_mckee(const csr_graph& graph);

}  // namespace vorn::skerra
