/*
 * Replaces the edge shared by two triangles with the other diagonal of their quadrilateral, singly
 * or over a whole mesh. A pass queues edges by the gain that evaluate_swap predicts, and
 * swap_shared_edge_t3 then rewrites corners, links and qualities in place. Triangle ids survive a
 * swap, so a queued edge is checked against version stamps before it is used.
 */
#include "optim/edge_swaps.h"

#include "kernel/arrays/best_first_queue.h"

namespace vorn::skerra {
namespace {

std::array<triangle, 2> swapped_triangles(const mesh_core_t3& mesh, edge_ref side, edge_ref other) {
  const unsigned a = mesh.connect[side.element][side.local], c = mesh.connect[other.element][other.local];
  const auto [b1, b2] = mesh.nodes_at(side);
  return {{{a, b1, c}, {c, b2, a}}};
}

struct pending_swap {
  edge_ref side;
  unsigned version;

  std::strong_ordering operator<=>(const pending_swap&) const = default;
};

}  // namespace

swapped_pair evaluate_swap(const mesh_core_t3& mesh, edge_ref side) {
  const edge_ref other = mesh.twin(side);
  const auto elements = swapped_triangles(mesh, side, other);
  const std::array qualities{mesh.element_quality(elements[0]), mesh.element_quality(elements[1])};
  const double worse = std::min(qualities[0], qualities[1]);
  const double old_worse = std::min(mesh.qualities[side.element], mesh.qualities[other.element]);
  // Old qualities of 0.3 and 0.8 and new ones of 0.6 and 0.7 give 0.6 / 0.3 = 2. Where the old
  // worse quality is 0 there is no ratio to form, and the swap gets the largest gain there is.
  return {elements, qualities, !(worse > negligible) ? 0 : old_worse == 0 ? DBL_MAX : worse / old_worse};
}

bool swap_shared_edge_t3(mesh_core_t3& mesh, edge_ref side) {
  const edge_ref other = mesh.twin(side);
  for (const triangle& nodes : swapped_triangles(mesh, side, other))
    if (!(shape_quality(mesh.coords, nodes) > negligible)) return false;

  // Each triangle trades one corner for the other's apex, and takes over one outer neighbour from it.
  const std::array pair{side, other};
  // Both triangles are read before either is written, because each needs the apex and the link
  // that the other had.
  std::array<unsigned, 2> apexes{}, handed_over{};
  for (unsigned k = 0; k < 2; ++k) {
    apexes[k] = mesh.connect[pair[k].element][pair[k].local];
    handed_over[k] = mesh.neighbors[pair[k].element][(pair[k].local + 1) % 3];
  }
  for (unsigned k = 0; k < 2; ++k) {
    const auto [e, i] = pair[k];
    const unsigned partner = pair[1 - k].element, taken = handed_over[1 - k];
    mesh.connect[e][(i + 2) % 3] = apexes[1 - k];
    mesh.neighbors[e][i] = taken;
    mesh.neighbors[e][(i + 1) % 3] = partner;
    if (taken != no_id) mesh.neighbors[taken][mesh.twin({e, i}).local] = e;
    // Each triangle has let go of one end of the old edge, so each end is pointed at the triangle
    // that still holds it.
    mesh.ancestors[mesh.connect[e][(i + 1) % 3]] = e;
    mesh.qualities[e] = mesh.element_quality(mesh.connect[e]);
  }
  return true;
}

unsigned swap_pass(mesh_core_t3& mesh, double threshold) {
  // With a threshold of 1 or less, two equally good diagonals could replace each other without
  // end.
  if (threshold < 1 + negligible) return 0;
  best_first_queue<pending_swap> queue;
  std::vector<unsigned> versions(mesh.element_count());
  unsigned swaps = 0;
  const auto offer = [&](edge_ref side) {
    if (mesh.across(side) == no_id || mesh.hard_entities.has_edge(mesh.nodes_at(side))) return;
    if (const double gain = evaluate_swap(mesh, side).quality_ratio; gain > threshold) queue.push(gain, {side, swaps});
  };

  for (const unsigned e : mesh.live_elements())
    for (unsigned i = 0; i < 3; ++i)
      if (mesh.neighbors[e][i] < e) offer({e, i});
  while (!queue.empty()) {
    const auto [side, version] = queue.pop().record;
    const unsigned e = side.element, f = mesh.across(side);
    // A swap since the offer makes the stored gain stale. If a triangle bears stamp 5, an offer
    // made after 4 swaps is dropped, while one made after the fifth stands.
    if (f == no_id || versions[e] > version || versions[f] > version || !swap_shared_edge_t3(mesh, side)) continue;
    versions[e] = versions[f] = ++swaps;
    for (unsigned i = 0; i < 3; ++i) {
      if (mesh.neighbors[e][i] != f) offer({e, i});
      if (mesh.neighbors[f][i] != e) offer({f, i});
    }
  }
  return swaps;
}

}  // namespace vorn::skerra
