// Utilities over the nodes and edges of a mesh.
#pragma once

#include <span>
#include <vector>

#include "kernel/metric/metric.h"
#include "kernel/search/kd_tree.h"
#include "vorn/holvi/histogram.h"

namespace vorn::fennix {

/// Lowers the larger size until the two sizes of no edge differ by more than `ratio`. A size of 0 means none.
void bound_metric_variations(std::span<const skerra::edge> edges, double ratio, std::vector<double>& sizes);

/// Records the metric length of every edge once, also where the mesh's own links stop at an interface.
void edge_qualities(std::span<const skerra::point> coords, const std::vector<skerra::mixed_element>& elements,
                    std::span<const skerra::metric> metrics, holvi::histogram& lengths);

/// Finds the closest of a set of nodes.
class node_detector {
 public:
  node_detector(std::span<const skerra::point> coords, std::span<const unsigned> nodes) : coords_(coords) {
    tree_.assign(nodes, [&](unsigned node) { return coords[node]; });
  }

  /// `no_id` only if the set is empty.
  unsigned find_closest(unsigned node) const { return tree_.find_closest(coords_[node]); }

 private:
  std::span<const skerra::point> coords_;
  skerra::kd_tree tree_;
};

}  // namespace vorn::fennix
