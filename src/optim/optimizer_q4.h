// The optimiser of mixed meshes.
#pragma once

#include "optim/node_relaxer.h"
#include "optim/optimizer.h"

namespace vorn::skerra {

struct quad_policy {
  double quad_weight = 0.7;
  bool all_quad = false;        ///< no change among quadrilaterals may make a triangle
  bool triangles_only = false;  ///< the quadrilaterals that there are stay as they are
};

class optimizer_q4 : public optimizer_base<optimizer_q4, layout_q4> {
 public:
  /// `field` may be null.
  optimizer_q4(mesh_core_q4& store, metric_field_locator* field, const optim_settings& chosen,
               const quad_policy& policy, const message_handler& messages)
      : optimizer_base(store, field, chosen, messages, policy.triangles_only), policy_(policy), relaxer_(context) {}

 private:
  friend optimizer_base;

  bool prepare();
  double sweep(const pass_plan& pass, unsigned number);
  void end_pass();
  void end_run(const pass_plan&) {}

  double run_local_operations();
  double collapse_triangles(const pass_plan& pass);
  double insert_into_poor(const pass_plan& pass);
  double relax_nodes(const pass_plan& pass);

  std::optional<double> improve_edge(edge_ref side, const edge_rules& rules);
  std::optional<double> remesh_shell(const measured_edge& found, const acceptance& accept);
  std::optional<double> split_shell(const measured_edge& found, const acceptance& accept);

  quad_policy policy_;
  node_relaxer_q4 relaxer_;
  std::vector<unsigned> inserted_;  // by splits, since the list was last emptied
  std::vector<unsigned> frozen_;    // inserted as repairs in the last sweep, and spared until the next repairs
};

}  // namespace vorn::skerra
