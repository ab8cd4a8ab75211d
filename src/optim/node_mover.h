// Moves one node at a time towards where the elements around it would like it, for as long as that pays.
#pragma once

#include <vector>

#include "optim/smoothing.h"

namespace vorn::skerra {

template <class Layout>
class node_mover {
 public:
  /// With `triangles_only`, a node at a quadrilateral stays.
  node_mover(optim_context<Layout>& context, bool triangles_only)
      : mesh_(context.mesh), field_(context.field), triangles_only_(triangles_only), scorer_(context.mesh) {}

  /// Returns the gain; 1 if the node stays, as one on the rim of the mesh does.
  double move_node(unsigned node, const power_table& shape_power);

 private:
  struct search {
    unsigned node;
    site home, best;
    point step{};
    unsigned max_steps = 0;
    bool use_record = false;
    ball_metric_record record{};
  };

  void optimise_position(search& state, const power_table& shape_power);
  void line_search(search& state);

  mesh_core<Layout>& mesh_;
  metric_field_locator* field_;
  bool triangles_only_;
  ball_scorer<Layout> scorer_;
  std::vector<unsigned> ball_;
  std::vector<edge> ring_edges_;
};

using node_mover_t3 = node_mover<layout_t3>;
using node_mover_q4 = node_mover<layout_q4>;

}  // namespace vorn::skerra
