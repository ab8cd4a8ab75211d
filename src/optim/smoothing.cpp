/*
 * Finds where a node would like to be and judges whether a trial move pays off. For each element
 * around the node, `ideal_displacement` has a point raised on the left of the facing edges, a
 * compromise between the right shape and the right size in the metric, and averages the finite
 * ones. The edge measures, the metric record and `ball_scorer::start` read the mesh as it stands,
 * so they come before the node moves; `improves` follows each trial placement and keeps the best.
 */
#include "optim/smoothing.h"

#include <cmath>

namespace vorn::skerra {
namespace {

// Below, heights and sizes are in units of a base edge's length, so that its normal need not be normalised.

/// The height over `base` that is as long as `base` in the metric.
double isotropic_height(point base, const metric& m) {
  // Base and normal are equally long in the plane, so an isotropic metric gives 1. With the metric
  // diag(4, 1) and base (1, 0) the squares are 4 and 1: the height is 2, and (0, 2) is as long as
  // the base.
  return all_isotropic(m) ? 1 : std::sqrt(m.squared_length(base) / m.squared_length(left_normal(base)));
}

/// The heights over two bases that have length 1, between the metrics at their feet and that of the node above.
lanes unit_heights(point base0, point base1, const metric& foot0, const metric& foot1, const metric& own) {
  return 1 / metric_vector_lengths(vector_pair::of(left_normal(base0), left_normal(base1)),
                                   metric_pair::of(foot0, foot1), metric_pair::of(own, own));
}

}  // namespace

point ideal_quad_corner(const std::array<site, 3>& others, const metric& own, const power_table& shape_power) {
  const auto& [first, opposite, last] = others;
  const point base0 = opposite.position - first.position, base1 = last.position - opposite.position;
  const lanes by_size = unit_heights(base0, base1, first.tensor, last.tensor, own);
  // The corners run counterclockwise, so the left of both bases is inside. With first (1, 0),
  // opposite (1, 1) and last (0, 1), heights of 1 put both raised points at (0, 0).
  const auto raised = [&](const site& foot, point base, double size) {
    return foot.position +
           soften_to_reference(isotropic_height(base, foot.tensor), size, shape_power) * left_normal(base);
  };
  return edge_midpoint(raised(first, base0, by_size[0]), raised(last, base1, by_size[1]));
}

point ideal_triangle_apex(const site& b, const site& c, const metric& own, const power_table& shape_power) {
  const point base = c.position - b.position;
  const double by_shape =
      (isotropic_height(base, own) + isotropic_height(base, b.tensor) + isotropic_height(base, c.tensor)) / 3;
  // Both lanes measure the same normal, each with the metric at another foot, hence the mean.
  const double by_size = sum_of(unit_heights(base, base, b.tensor, c.tensor, own)) / 2;
  return edge_midpoint(b.position, c.position) +
         equilateral_height * soften_to_reference(by_shape, by_size, shape_power) * left_normal(base);
}

template <class Layout>
point ideal_displacement(const mesh_core<Layout>& mesh, unsigned node, std::span<const unsigned> ball,
                         const power_table& shape_power) {
  constexpr double least_quality = 0.001;
  point sum;
  double weights = 0;
  for (const unsigned e : ball) {
    const auto& nodes = mesh.connect[e];
    const auto after = [&, at = slot_of(nodes, node)](unsigned k) { return mesh.site_of(corner(nodes, at + k)); };
    const point ideal = is_quad(nodes)
                            ? ideal_quad_corner({after(1), after(2), after(3)}, mesh.metrics[node], shape_power)
                            : ideal_triangle_apex(after(1), after(2), mesh.metrics[node], shape_power);
    if (!is_finite(ideal)) continue;  // an edge without length, or a node without metric, has no wish
    // The bound caps the weight at 1e6, also for folded elements. Quality 0.5 weighs 4 times as
    // much as quality 1.
    const double quality = std::max(mesh.qualities[e], least_quality), weight = 1 / (quality * quality);
    sum += weight * (ideal - mesh.coords[node]);
    weights += weight;
  }
  // If no element had a finite wish, the sum is still zero and the node stays.
  return weights > 0 ? sum / weights : sum;
}

template <class Layout>
ring_measures ring_measures::of(const mesh_core<Layout>& mesh, std::span<const edge> edges) {
  double sum = 0, least = DBL_MAX, ratio = 1;
  for (const edge e : edges) {
    const double square = squared_distance(mesh.coords[e.from], mesh.coords[e.to]);
    sum += square;
    least = std::min(least, square);
    ratio = std::max(ratio, size_ratio(mesh.metrics[e.from], mesh.metrics[e.to]));
  }
  return {std::sqrt(sum / static_cast<double>(edges.size())), std::sqrt(least), ratio};
}

template <class Layout>
void ball_metric_record::prepare_ball_metric(const mesh_core<Layout>& mesh, unsigned node,
                                             std::span<const unsigned> ball, point x) {
  constexpr double tolerance = 1e-10;
  // Cleared first, so that `at` answers none if no wedge contains `x`.
  blend_.reset();
  for (const unsigned e : ball) {
    const auto& nodes = mesh.connect[e];
    const unsigned at = slot_of(nodes, node), next = corner(nodes, at + 1), previous = corner_before(nodes, at);
    // In a quadrilateral the wedge leaves out the corner opposite the node: the rim is the
    // diagonal there.
    const std::array wedge{mesh.coords[node], mesh.coords[next], mesh.coords[previous]};
    if (!triangle_contains(wedge, x, tolerance)) continue;
    const barycentric weights = barycentric_T3(wedge, x).value_or(barycentric{1, 0});
    // `l0` is the node's own weight, so the rest is the share of the way to the rim; `l1` over
    // that is the place on the rim, from previous to next. Weights 0.5 and 0.3 give 0.5 and 0.6,
    // and `at(2)` is then on the rim.
    radial_fraction_ = 1 - weights.l0;
    const double along_rim = radial_fraction_ > 0 ? std::clamp(weights.l1 / radial_fraction_, 0.0, 1.0) : 0;
    if (const auto outer = interpolate_metric(along_rim, mesh.metrics[previous], mesh.metrics[next]))
      blend_ = metric_blend::between(mesh.metrics[node], *outer);
    return;
  }
}

// Must run before the nodes move, since the old length is measured here. `best_qualities_` keeps
// what an earlier ball left, so `store_best_qualities` needs an `improves` that returned true
// since.
template <class Layout>
void ball_scorer<Layout>::start(std::span<const unsigned> ball, std::span<const edge> edges,
                                const power_table& shape_power) {
  ball_ = ball;
  edges_ = edges;
  shape_power_ = &shape_power;
  old_quality_ = mesh_.min_stored_quality(ball);
  old_length_ = mesh_.least_length_term(edges);
  gain_ = 1;
}

template <class Layout>
bool ball_scorer<Layout>::improves() {
  constexpr double untangling_bonus = 2;
  trial_qualities_.clear();
  double quality = 1;
  for (const unsigned e : ball_)
    quality = std::min(quality, trial_qualities_.emplace_back(mesh_.element_quality(mesh_.connect[e])));

  double score = 0;
  // For one `start` only one of the branches can give a score, depending on the old quality, so
  // the scores compared are of one kind. A ball that was good and turns bad scores 0. One that
  // goes from -0.2 to 0.3 scores 2.3, well above the initial gain of 1.
  if (quality > negligible && old_quality_ > negligible) {
    const double length = mesh_.least_length_term(edges_);
    score = soften_to_reference(quality / old_quality_, length / old_length_, *shape_power_);
  } else if (quality > old_quality_) {
    score = quality + untangling_bonus;
  }
  // Negated, so that a score that is not a number is refused as well.
  if (!(score > gain_)) return false;
  gain_ = score;
  std::swap(trial_qualities_, best_qualities_);
  return true;
}

// The template bodies are in this file, so another layout needs its own instantiations here.
template point ideal_displacement(const mesh_core_t3&, unsigned, std::span<const unsigned>, const power_table&);
template point ideal_displacement(const mesh_core_q4&, unsigned, std::span<const unsigned>, const power_table&);
template ring_measures ring_measures::of(const mesh_core_t3&, std::span<const edge>);
template ring_measures ring_measures::of(const mesh_core_q4&, std::span<const edge>);
template void ball_metric_record::prepare_ball_metric(const mesh_core_t3&, unsigned, std::span<const unsigned>, point);
template void ball_metric_record::prepare_ball_metric(const mesh_core_q4&, unsigned, std::span<const unsigned>, point);
template class ball_scorer<layout_t3>;
template class ball_scorer<layout_q4>;

}  // namespace vorn::skerra
