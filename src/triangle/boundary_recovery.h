// Makes the boundary edges edges of the triangulation, by swaps and by removing the nodes that lie on them. Where two
// hard entities are in each other's way, the one that comes first in the input wins.
#pragma once

#include <span>

#include "delaunay/delaunay_mgr.h"

namespace vorn::skerra {

/// What cannot be enforced ends up in `mesh.conflicting_entities`.
void recover_boundary(delaunay_mgr& mesh, std::span<const edge> boundary, std::span<const unsigned> isolated_nodes);

}  // namespace vorn::skerra
