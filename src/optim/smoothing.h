// What the node mover and the node relaxer share: where a node would like to be, what metric it has on its way there,
// and how a step is scored. Throughout, the exponent of `shape_power` is below 1 and weighs shape against size.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "kernel/metric/interpolation.h"
#include "kernel/search/spacing_filter.h"
#include "optim/optim_context.h"

namespace vorn::skerra {

/// Where the corner with metric `own` would make a metric square of the three others, given in order after it.
point ideal_quad_corner(const std::array<site, 3>& others, const metric& own, const power_table& shape_power);

/// Where the corner with metric `own` would make a metric equilateral triangle over b and c.
point ideal_triangle_apex(const site& b, const site& c, const metric& own, const power_table& shape_power);

/// From the node to the mean of the ideal points of the elements around it, in which the worst count most.
template <class Layout>
point ideal_displacement(const mesh_core<Layout>& mesh, unsigned node, std::span<const unsigned> ball,
                         const power_table& shape_power);

/// The edges at the nodes that are to move, before they do.
struct ring_measures {
  double mean_length;  ///< root mean square
  double least_length;
  double stretch;  ///< the largest ratio between the sizes at the two ends of one

  template <class Layout>
  static ring_measures of(const mesh_core<Layout>& mesh, std::span<const edge> edges);

  /// Whether the metric changes enough over this distance to be worth interpolating.
  bool metric_varies_over(double distance) const {
    constexpr double noticeable = 0.05;
    return distance * (stretch - 1) > noticeable * mean_length;
  }
};

/// The metric along a ray from a node to the rim of its ball.
class ball_metric_record {
 public:
  /// For the ray through `x`. The node must be in its old place.
  template <class Layout>
  void prepare_ball_metric(const mesh_core<Layout>& mesh, unsigned node, std::span<const unsigned> ball, point x);

  /// At `t` times the distance of that `x`. None beyond the rim, or if the ray is unknown.
  std::optional<metric> at(double t) const {
    const double share = t * radial_fraction_;
    return blend_ && share <= 1 ? std::optional(blend_->interpolate(share)) : std::nullopt;
  }

 private:
  std::optional<metric_blend> blend_;
  double radial_fraction_ = 0;
};

/// Scores the elements and edges around moving nodes against what they were when it was told of them.
template <class Layout>
class ball_scorer {
 public:
  explicit ball_scorer(mesh_core<Layout>& mesh) : mesh_(mesh) {}

  /// The arguments must stay valid.
  void start(std::span<const unsigned> ball, std::span<const edge> edges, const power_table& shape_power);

  double old_quality() const { return old_quality_; }

  /// The best score since `start`; 1 is no change.
  double gain() const { return gain_; }

  /// Scores the nodes where they are now. True if that is the best so far.
  bool improves();

  /// Whether a node keeps its distance from the repulsive points.
  bool keeps_spacing(unsigned node) {
    return spacing_.accept_point(mesh_.site_of(node), mesh_.node_tree, mesh_.metrics);
  }

  void store_best_qualities() { mesh_.scatter_qualities(ball_, best_qualities_); }

 private:
  mesh_core<Layout>& mesh_;
  spacing_filter spacing_{/*min_distance=*/0.707, /*box_scale=*/2};
  std::span<const unsigned> ball_;
  std::span<const edge> edges_;
  const power_table* shape_power_ = nullptr;
  double old_quality_ = 1, old_length_ = 1, gain_ = 1;
  std::vector<double> trial_qualities_, best_qualities_;
};

}  // namespace vorn::skerra
