// The triangle mesher's own data and settings. No host sees them.
#pragma once

#include <climits>

#include "vorn/skerra/mesher.h"

namespace vorn::skerra {

/// The data record with the times of a triangle run. `error_code` is in the triangle mesher's numbering.
struct data_type_t3 : mesher::data_type {
  double front_time = 0;   ///< seconds of initialisation and front meshing, or of a whole run in basic mode 2
  double refine_time = 0;  ///< seconds of refinement

  /// Unlike the host's record, this one drops its repulsive points too.
  void clear() {
    front_time = refine_time = 0;
    data_type::clear();
    repulsive_points.clear_hard();
  }

  void clear_data_out() {
    front_time = refine_time = 0;
    data_type::clear_data_out();
  }
};

/// Fields without a comment mean what they mean in `mesher::operating_mode_type`.
struct operating_mode_type_t3 {
  unsigned basic_mode = 0;
  bool strict_flag = true;
  unsigned subdomain_rule = 0;
  bool refine_flag = true;
  bool boundary_background_flag = false;
  bool extract_boundary_flag = false;
  bool smoothing_flag = true;
  bool node_insertion_flag = true;
  bool node_removal_flag = true;
  bool topology_change_flag = true;
  bool edge_pass_flag = false;  ///< the optimiser's edge passes
  bool edge_histogram_flag = false;
  int structured_pattern = -1;  ///< how a structured mesh cuts its cells; negative for no structured mesh
  unsigned nodes_limit = UINT_MAX;
  unsigned optim_level = 3;
  symmetric_fixed<double, 2> uniform_metric{0, 0, 0};
  double uniform_metric_blend = 0.5;
  double shape_weight = 0.6;
  double refinement_spacing = 1.414;
  display_callback display_fn = nullptr;
  interrupt_callback interrupt_fn = nullptr;
  void* user_pointer = nullptr;
  double progress_start = 0;
  double progress_span = 1;
};

}  // namespace vorn::skerra
