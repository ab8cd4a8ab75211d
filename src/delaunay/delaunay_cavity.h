// The cavity of a new node: the triangles whose circumcircles hold it, cut down until the node sees all of its rim.
#pragma once

#include <vector>

#include "kernel/arrays/tag_array.h"
#include "store/mesh_core.h"

namespace vorn::skerra {

/// The geometric mean, over the metrics of all four nodes, of the distance of `node` from the triangle's circumcentre
/// in units of its radius, raised to the eighth power. Below 1 the node is inside the circle.
double incircle_distance(const mesh_core_t3& mesh, const triangle& nodes, unsigned node);

class delaunay_cavity {
 public:
  enum class hard_edges { crossed, respected };

  explicit delaunay_cavity(mesh_core_t3& mesh) : mesh_(mesh) {}

  /// Finds the cavity from the triangle `seed`, which contains the node. False if nothing is left of it.
  bool build_cavity(unsigned node, unsigned seed, hard_edges rule);

  /// Ascending.
  std::span<const unsigned> elements() const { return elements_; }

  /// Replaces the cavity by a fan around the node, and returns the new triangles.
  std::span<const unsigned> fill_cavity();

 private:
  /// An edge of the rim, and the triangle that will stand on it.
  struct face {
    edge_ref side;
    edge nodes;
    edge_ref outer{};
    double quality = 0;
  };

  void grow_from(unsigned seed);
  bool correct(hard_edges rule);
  void collect_boundary();
  void cut_at_hard_edges();
  void shrink_to_visible();
  unsigned find_inner_node();
  unsigned element_to_drop(unsigned inner_node) const;

  mesh_core_t3& mesh_;
  unsigned node_ = no_id;
  std::vector<unsigned> elements_;
  std::vector<face> boundary_;
  std::vector<unsigned> refused_;  // tested, and left outside
  tag_array members_, rim_nodes_;
};

}  // namespace vorn::skerra
