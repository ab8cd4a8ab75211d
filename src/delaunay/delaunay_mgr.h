// A triangle store that grows by Delaunay insertion in the metrics of its nodes, inside a box around them all.
#pragma once

#include <vector>

#include "delaunay/delaunay_cavity.h"
#include "kernel/field/metric_field_locator.h"
#include "kernel/report/message_handler.h"
#include "store/mesh_core.h"

namespace vorn::skerra {

class delaunay_mgr : public mesh_core_t3 {
 public:
  struct enclosure {
    double factor;         ///< half the box's side is `factor` - 1 times the larger extent of the nodes
    bool auxiliary_nodes;  ///< a few more near the rim, which keep its corners from gathering huge balls
  };

  /// The hard nodes and edges that could not be honoured.
  struct {
    std::vector<unsigned> nodes;
    edge_set edges;
  } conflicting_entities;

  /// Once set, no insertion destroys a hard edge.
  bool refining = false;

  /// The corners of the enclosing box, counter-clockwise from the lower left, and the box itself.
  std::vector<unsigned> box_nodes;
  box bounds;

  point_locator locator{coords, connect, neighbors, ancestors};
  metric_field_locator own_field{locator, metrics, colors, metric_field_locator::paths::straight_only, nullptr};

  /// Triangulates the hard nodes, all in `outside_color`, and returns their bounding box.
  box triangulate_hard_nodes(enclosure how, const message_handler& handler);

  /// Returns the new triangles (valid until the next insertion), or nothing if the node cannot be inserted. The
  /// search starts at the triangle `hint`, or without one at a node of the locator.
  std::span<const unsigned> locate_and_insert(unsigned node, unsigned hint = no_id);

  /// The same, provided that the triangle `seed` is among those that make way. `replaced` receives them.
  std::span<const unsigned> insert_node_within(unsigned node, unsigned seed, std::vector<triangle>& replaced);

  /// Inserting in random order keeps the cavities small.
  void shuffle_for_insertion(std::span<unsigned> nodes);

  /// Puts the triangles at the corners of the box outside, and all others into one subdomain.
  void flag_box_elements();

  /// Makes the locator know the nodes of a mesh that was not built here.
  void reload_locator();

 private:
  delaunay_cavity::hard_edges cavity_rule() const {
    return refining ? delaunay_cavity::hard_edges::respected : delaunay_cavity::hard_edges::crossed;
  }

  double make_box();
  void add_random_nodes(point centre, double radius, std::size_t count, const message_handler& handler);
  std::vector<unsigned> insert_nodes(std::span<const unsigned> nodes, const message_handler& handler);

  delaunay_cavity cavity_{*this};
  mersenne_twister rng_, walk_rng_;
};

}  // namespace vorn::skerra
