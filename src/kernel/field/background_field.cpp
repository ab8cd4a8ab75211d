/*
 * Copies the nodes that have an ancestor triangle, with their metrics, renumbers the triangles to
 * match, and builds neighbours and point search on the copy.
 */
#include "kernel/field/background_field.h"

#include "kernel/arrays/array_routines.h"
#include "kernel/topology/mesh_topology.h"

namespace vorn::skerra {

// The field only binds references here, so `metrics_` can be filled afterwards.
background_field::background_field(std::span<const point> coords, std::span<const metric> metrics,
                                   triangulation triangles, metric_field_locator* fallback)
    : triangles_(std::move(triangles)),
      field_(locator_, metrics_, triangles_.colors, metric_field_locator::paths::traced, fallback) {
  const std::vector<unsigned> ancestors = find_ancestors(triangles_.connect, triangles_.colors, coords.size());
  std::vector<unsigned> own_id(coords.size(), no_id);
  for (unsigned node = 0; node < coords.size(); ++node) {
    // The kept nodes close up: if only node 1 of four has no ancestor, `own_id` becomes 0, no_id,
    // 1, 2.
    if (ancestors[node] == no_id) continue;
    ancestors_.push_back(ancestors[node]);
    own_id[node] = static_cast<unsigned>(coords_.size());
    coords_.push_back(coords[node]);
    metrics_.push_back(metrics[node]);
  }
  // Must precede the neighbours and the locator, which use the new node ids. Triangle ids stay, so
  // `ancestors_` and the colours still fit.
  apply_index_map(triangles_.connect, own_id);
  build_neighbors(triangles_.connect, coords_.size(), neighbors_);

  const std::vector<unsigned> nodes = identity_map(coords_.size());
  locator_.rebuild(bounding_box_of_nodes(coords_, nodes), nodes);
}

}  // namespace vorn::skerra
