// The elements and nodes that no operation may touch.
#pragma once

#include <algorithm>
#include <span>
#include <vector>

#include "store/mesh_core.h"

namespace vorn::skerra {

/// Ids beyond the masks, as those of later elements and nodes may be, count as free.
class fixed_masks {
 public:
  enum class quads { free, fixed };

  /// Nothing is fixed.
  fixed_masks() = default;

  /// Fixes the outside elements, and the quadrilaterals if asked, with their nodes; the hard nodes; and the rim of the
  /// mesh, which a host need not have declared hard. So the ball of a free node is always closed.
  template <class Layout>
  fixed_masks(const mesh_core<Layout>& mesh, quads rule)
      : element_mask_(mesh.element_count()), node_mask_(mesh.node_count()) {
    for (unsigned e = 0; e < mesh.element_count(); ++e) {
      if (mesh.colors[e] == dead_color) continue;
      const auto& nodes = mesh.connect[e];
      const bool fixed = mesh.colors[e] == outside_color || (rule == quads::fixed && is_quad(nodes));
      if (fixed) element_mask_[e] = true;
      for (unsigned i = 0; i < corners(nodes); ++i)
        if (fixed || mesh.neighbors[e][i] == no_id) node_mask_[get_local_edge(nodes, i).from] = true;
    }
    for (const unsigned node : mesh.hard_entities.nodes()) node_mask_[node] = true;
  }

  bool holds_element(unsigned e) const { return e < element_mask_.size() && element_mask_[e]; }
  bool holds_node(unsigned node) const { return node < node_mask_.size() && node_mask_[node]; }

  bool holds_any_element(std::span<const unsigned> elements) const {
    return std::ranges::any_of(elements, [&](unsigned e) { return holds_element(e); });
  }

  void fix_nodes(std::span<const unsigned> nodes) {
    for (const unsigned node : nodes) {
      if (node >= node_mask_.size()) node_mask_.resize(node + std::size_t{1});
      node_mask_[node] = true;
    }
  }

  /// Undoes `fix_nodes`.
  void release_nodes(std::span<const unsigned> nodes) {
    for (const unsigned node : nodes) node_mask_[node] = false;
  }

 private:
  std::vector<bool> element_mask_, node_mask_;
};

}  // namespace vorn::skerra
