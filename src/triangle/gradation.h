// Keeps sizes from jumping between neighbours: the metrics of new nodes, and the densities of the element estimate.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "store/mesh_core.h"

namespace vorn::skerra {

/// A metric for the interior of the domain, and how fast sizes may pass from those of the boundary to it.
struct uniform_target {
  metric tensor;
  double blend;  ///< the largest `metric_gradation` of an edge

  /// None unless it is a metric and is to be used.
  static std::optional<uniform_target> of(const metric& tensor, double blend) {
    if (!(blend < DBL_MAX && is_positive_definite(tensor))) return std::nullopt;
    return uniform_target{tensor, blend};
  }
};

class region_grader {
 public:
  explicit region_grader(mesh_core_t3& mesh) : mesh_(mesh) {}

  /// Gives the new nodes the uniform metric, then draws them back towards their neighbours, the steepest edge first,
  /// until the gradation is within its limit. `region` lists the triangles at the new nodes; they are measured anew.
  void grade_region_metrics(std::span<const unsigned> region, std::span<const unsigned> new_nodes,
                            const uniform_target& target);

 private:
  mesh_core_t3& mesh_;
  std::vector<unsigned> global_to_local_;  // all `no_id` between calls
};

/// Lowers values until no triangle has more than `factor` times the value per area of a neighbour. 0 is no value.
void grade_element_sizes(const mesh_core_t3& mesh, double factor, std::vector<double>& values);

/// How many triangles the refinement of this triangulation will make. It may be infinite.
double estimate_element_count(const mesh_core_t3& mesh, const std::optional<uniform_target>& target);

}  // namespace vorn::skerra
