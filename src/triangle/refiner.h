// Fills a boundary triangulation with nodes, row by row from the hard edges inwards, placed as the corners of
// quadrilaterals so that the triangles will pair well.
#pragma once

#include <optional>
#include <vector>

#include "delaunay/delaunay_mgr.h"
#include "kernel/search/spacing_filter.h"
#include "scoring/power_table.h"
#include "triangle/advancing_front.h"
#include "triangle/candidate_clusters.h"
#include "triangle/gradation.h"

namespace vorn::skerra {

struct refinement_settings {
  double spacing;  ///< in the metric: a longer edge is too long, and no two nodes come within half of it
  double shape_weight;
  std::optional<uniform_target> uniform;
  unsigned node_budget;
};

class refiner_t3 {
 public:
  /// `field` is the mesh's own, or a background's.
  refiner_t3(delaunay_mgr& mesh, metric_field_locator& field, const refinement_settings& settings);

  /// Until no front is left, the budget is spent or the host interrupts. The progress counts on `expected_nodes`.
  void refine_passes(std::size_t expected_nodes, const message_handler& handler);

  unsigned node_budget() const { return settings_.node_budget; }

 private:
  bool pass();
  void generate_front_nodes();
  void split_long_edges();
  bool keeps_distance(const field_site& candidate);
  void insert_candidates();
  void insert_new_nodes(const message_handler& handler);

  delaunay_mgr& mesh_;
  metric_field_locator& field_;
  refinement_settings settings_;
  power_table shape_power_{settings_.shape_weight};
  nodes_in_field nodes_{mesh_, field_};
  advancing_front front_{mesh_, nodes_, settings_.spacing};
  candidate_clusters clusters_{field_};
  region_grader grader_{mesh_};
  spacing_filter from_nodes_{settings_.spacing / 2, /*box_scale=*/1.5};
  spacing_filter from_repulsive_points_{settings_.spacing / 2, /*box_scale=*/4};
  mersenne_twister rng_;

  std::vector<field_site> candidates_;
  std::vector<unsigned> new_nodes_;
  quadtree new_node_tree_{mesh_.coords};
};

}  // namespace vorn::skerra
