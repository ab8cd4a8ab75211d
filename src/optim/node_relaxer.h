// Moves all free nodes of a poor element together, which can help where no single one can move with profit.
#pragma once

#include <array>
#include <vector>

#include "optim/smoothing.h"

namespace vorn::skerra {

class node_relaxer_q4 {
 public:
  explicit node_relaxer_q4(optim_context<layout_q4>& context)
      : context_(context), mesh_(context.mesh), scorer_(context.mesh) {}

  /// Returns the gain; 1 if nothing moved.
  double relax(unsigned e, const power_table& shape_power);

 private:
  struct slot {
    unsigned node = no_id;
    site home, trial, best;
    point step;  ///< zero for a node that stays
    unsigned hint = no_id;
    std::vector<unsigned> ball;
    ball_metric_record record;
  };

  void gather_ball(unsigned e, const power_table& shape_power);
  void relax_node();
  void update_trial_metrics(unsigned t, bool use_record);

  optim_context<layout_q4>& context_;
  mesh_core_q4& mesh_;
  ball_scorer<layout_q4> scorer_;
  std::array<slot, 4> all_slots_;
  std::span<slot> slots_;  // one for each corner of the element in hand
  std::vector<unsigned> union_ball_;
  std::vector<edge> ring_edges_;
};

}  // namespace vorn::skerra
