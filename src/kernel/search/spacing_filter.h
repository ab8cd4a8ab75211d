// The test that keeps new and moved nodes from crowding those of a quadtree.
#pragma once

#include <algorithm>
#include <span>
#include <vector>

#include "kernel/metric/length.h"
#include "kernel/search/quadtree.h"

namespace vorn::skerra {

class spacing_filter {
 public:
  /// Only the nodes in the box around the candidate's unit ellipse, enlarged by `box_scale`, are looked at.
  spacing_filter(double min_distance, double box_scale) : min_distance_(min_distance), box_scale_(box_scale) {}

  double min_distance() const { return min_distance_; }

  /// Whether every node that has a metric is farther from the candidate than `min_distance`, as `distance_to` has it.
  template <class Distance>
  bool accept_point(const site& candidate, const quadtree& tree, std::span<const metric> metrics,
                    Distance distance_to) {
    if (tree.count() == 0) return true;
    candidates_.clear();
    tree.find_in_box(box::around(candidate.position, box_scale_ * metric_box_half_widths(candidate.tensor)),
                     candidates_);
    return std::ranges::none_of(candidates_, [&](unsigned node) {
      return !is_zero_metric(metrics[node]) && distance_to(node) <= min_distance_;
    });
  }

  /// The same, by the metrics at the two ends alone.
  bool accept_point(const site& candidate, const quadtree& tree, std::span<const metric> metrics) {
    return accept_point(candidate, tree, metrics, [&](unsigned node) {
      return metric_edge_length(candidate, {tree.position(node), metrics[node]});
    });
  }

 private:
  double min_distance_, box_scale_;
  std::vector<unsigned> candidates_;
};

}  // namespace vorn::skerra
