// How hard an optimiser works, and what it may change.
#pragma once

#include <climits>

namespace vorn::skerra {

struct optim_settings {
  unsigned level = 3;
  double shape_weight = 0.6;
  bool smoothing = true, insertion = true, removal = true, topology = true;
  unsigned nodes_limit = UINT_MAX;

  /// From the settings of either mesher.
  template <class Mode>
  static optim_settings of(const Mode& mode) {
    return {.level = mode.optim_level,
            .shape_weight = mode.shape_weight,
            .smoothing = mode.smoothing_flag,
            .insertion = mode.node_insertion_flag,
            .removal = mode.node_removal_flag,
            .topology = mode.topology_change_flag,
            .nodes_limit = mode.nodes_limit};
  }
};

}  // namespace vorn::skerra
