/* Turns a mixed mesh of twice the wanted size, on a boundary with every other node skipped, into quadrilaterals alone.
 * The skipped nodes come back as the middle nodes of the boundary edges.
 *
 *    +-------+        +---+---+              +                    +
 *    |       |        |   |   |             / \                  / \
 *    |       |   ->   +---+---+            /   \                /   \
 *    |       |        |   |   |           /     \      ->      +_   _+
 *    +-------+        +---+---+          /       \            /  `+'  \
 *                                       /         \          /    |    \
 *                                      +-----------+        +-----+-----+
 */
#pragma once

#include <vector>

#include "kernel/field/metric_field_locator.h"
#include "store/coarse_boundary.h"
#include "store/mesh_core.h"

namespace vorn::skerra {

/// An isolated hard node that is to be the centre of an element.
struct hard_centre {
  unsigned element, node;
};

/// Merges the three or four triangles around an isolated hard node into one element, so that the split gives the node
/// back with quadrilaterals of a proper size around it. The store is left compact.
std::vector<hard_centre> group_leftover_triangles(mesh_core_q4& mesh);

class all_quad_converter {
 public:
  /// `field` may be null.
  all_quad_converter(mesh_core_q4& mesh, metric_field_locator* field, coarse_boundary boundary)
      : mesh_(mesh), field_(field), boundary_(std::move(boundary)) {}

  /// Fixes the node in the middle of every edge and in the centre of every element of the compact store. False if the
  /// coarse boundary does not say which node belongs to an edge. `rim` is that of the fine mesh, sorted.
  bool pair_triangles(std::span<const hard_centre> centres, std::span<const edge> rim);

  /// Replaces the elements of the store. False if the result is not a conformal mesh.
  bool split_elements_into_quads();

  /// Puts the skipped nodes on the way from the midpoints of their coarse edges (0) to where the host has them (1).
  void place_middle_nodes(double t);

 private:
  /// The corners of an element, each followed by the middle node of the side that starts at it.
  using ring_nodes = static_vector<unsigned, 8>;

  struct split_pattern {
    static_vector<mixed_element, 6> quads;
    double quality = negligible;  ///< of the worst
  };

  // In split_nodes.cpp.
  bool reroute_pairs(std::span<const edge> rim);
  void traverse_elements();
  void register_elements(std::span<const hard_centre> centres);
  unsigned boundary_middle(edge side) const;
  site metric_midpoint(edge side) const;
  unsigned mid_edge_node(edge_ref side);
  site centre_of(const mixed_element& nodes, const static_vector<site, 4>& middles) const;

  // In element_split.cpp.
  ring_nodes ring_of(unsigned e) const;
  split_pattern split_element(unsigned e);
  void offer(const static_vector<mixed_element, 6>& quads, split_pattern& best) const;
  split_pattern best_without_centre(const ring_nodes& ring) const;
  split_pattern improve_quad_split(const ring_nodes& ring, unsigned centre);
  split_pattern improve_triangle_split(const ring_nodes& ring);
  unsigned triangle_centre_node(const triangle& nodes);
  unsigned node_in_quad(const mixed_element& quad, point at);

  mesh_core_q4& mesh_;
  metric_field_locator* field_;
  coarse_boundary boundary_;
  std::vector<point> middle_targets_;
  edge_hash_table<unsigned, directed_edge_hash> boundary_middles_;
  std::vector<mixed_element> fill_quads_;  // subdomains of four edges, which halving shrinks to a single edge

  // By element id.
  std::vector<mixed_element> side_nodes_;  // by local edge
  std::vector<unsigned> centre_nodes_;
};

}  // namespace vorn::skerra
