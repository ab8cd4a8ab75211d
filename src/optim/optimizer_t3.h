// The optimiser of triangle meshes.
#pragma once

#include "delaunay/delaunay_mgr.h"
#include "optim/optimizer.h"

namespace vorn::skerra {

class optimizer_t3 : public optimizer_base<optimizer_t3, layout_t3> {
 public:
  /// Whether an inner edge between two hard nodes is split whatever its length.
  enum class hard_chords { kept, split };

  /// `field` may be null.
  optimizer_t3(delaunay_mgr& store, metric_field_locator* field, const optim_settings& chosen, hard_chords chords,
               const message_handler& messages)
      : optimizer_base(store, field, chosen, messages, /*triangles_only=*/false), store_(store), chords_(chords) {}

  /// Swaps the edge between two nodes, if there is one and that gains in shape.
  bool improve_edge_between(edge ends);

 private:
  friend optimizer_base;

  bool prepare();
  double sweep(const pass_plan& pass, unsigned number);
  void end_pass() {}
  void end_run(const pass_plan& last);

  std::optional<double> improve_edge(edge_ref side, const edge_rules& rules);
  std::optional<double> swap_edge(edge_ref side, const measured_edge& found, const acceptance& accept);

  unsigned split_long_edges(const pass_plan& pass);
  std::optional<edge_ref> place_for_new_node(unsigned e, double poor_quality) const;
  bool insert_node_delaunay(edge_ref where);

  delaunay_mgr& store_;
  hard_chords chords_;
  std::vector<triangle> replaced_, fresh_;
};

}  // namespace vorn::skerra
