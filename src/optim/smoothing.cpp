#include "optim/smoothing.h"

#include <cmath>

namespace vorn::skerra {
namespace {

// Below, heights and sizes are in units of a base edge's length, so that its normal need not be normalised.

/// The height over `base` that is as long as `base` in the metric.
double isotropic_height(point base, const metric& m) {
  return m.is_isotropic() ? 1 : std::sqrt(m.squared_length(base) / m.squared_length(left_normal(base)));
}

/// The height over `base` that has length 1 between the two metrics.
double unit_height(point base, const metric& from, const metric& to) {
  return 1 / metric_vector_length(left_normal(base), from, to);
}

}  // namespace

point ideal_quad_corner(const std::array<site, 3>& others, const metric& own, double exponent) {
  const auto raised = [&](const site& foot, point base) {
    const double height =
        soften_to_reference(isotropic_height(base, foot.tensor), unit_height(base, foot.tensor, own), exponent);
    return foot.position + height * left_normal(base);
  };
  return edge_midpoint(raised(others[0], others[1].position - others[0].position),
                       raised(others[2], others[2].position - others[1].position));
}

point ideal_triangle_apex(const site& b, const site& c, const metric& own, double exponent) {
  const point base = c.position - b.position;
  const double by_shape =
      (isotropic_height(base, own) + isotropic_height(base, b.tensor) + isotropic_height(base, c.tensor)) / 3;
  const double by_size = (unit_height(base, b.tensor, own) + unit_height(base, c.tensor, own)) / 2;
  return edge_midpoint(b.position, c.position) +
         equilateral_height * soften_to_reference(by_shape, by_size, exponent) * left_normal(base);
}

template <class Layout>
point ideal_displacement(const mesh_core<Layout>& mesh, unsigned node, std::span<const unsigned> ball,
                         double exponent) {
  constexpr double least_quality = 0.001;
  point sum;
  double weights = 0;
  for (const unsigned e : ball) {
    const auto& nodes = mesh.connect[e];
    const auto after = [&, at = slot_of(nodes, node)](unsigned k) { return mesh.site_of(corner(nodes, at + k)); };
    const point ideal = is_quad(nodes) ? ideal_quad_corner({after(1), after(2), after(3)}, mesh.metrics[node], exponent)
                                       : ideal_triangle_apex(after(1), after(2), mesh.metrics[node], exponent);
    if (!is_finite(ideal)) continue;  // an edge without length, or a node without metric, has no wish
    const double quality = std::max(mesh.qualities[e], least_quality), weight = 1 / (quality * quality);
    sum += weight * (ideal - mesh.coords[node]);
    weights += weight;
  }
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
  blend_.reset();
  for (const unsigned e : ball) {
    const auto& nodes = mesh.connect[e];
    const unsigned at = slot_of(nodes, node), next = corner(nodes, at + 1), previous = corner_before(nodes, at);
    const std::array wedge{mesh.coords[node], mesh.coords[next], mesh.coords[previous]};
    if (point_in_triangle(wedge, x, tolerance, 0) != inside_triangle) continue;
    const barycentric weights = barycentric_T3(wedge, x).value_or(barycentric{1, 0});
    radial_fraction_ = 1 - weights.l0;
    const double along_rim = radial_fraction_ > 0 ? std::clamp(weights.l1 / radial_fraction_, 0.0, 1.0) : 0;
    if (const auto outer = interpolate_metric(along_rim, mesh.metrics[previous], mesh.metrics[next]))
      blend_ = metric_blend::between(mesh.metrics[node], *outer);
    return;
  }
}

template <class Layout>
void ball_scorer<Layout>::start(std::span<const unsigned> ball, std::span<const edge> edges, double exponent) {
  ball_ = ball;
  edges_ = edges;
  exponent_ = exponent;
  old_quality_ = mesh_.min_stored_quality(ball);
  old_length_ = exponent < 1 ? mesh_.least_length_term(edges) : 1;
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
  if (quality > negligible && old_quality_ > negligible) {
    const double length = exponent_ < 1 ? mesh_.least_length_term(edges_) : 1;
    score = soften_to_reference(quality / old_quality_, length / old_length_, exponent_);
  } else if (quality > old_quality_) {
    score = quality + untangling_bonus;
  }
  if (!(score > gain_)) return false;
  gain_ = score;
  std::swap(trial_qualities_, best_qualities_);
  return true;
}

template point ideal_displacement(const mesh_core_t3&, unsigned, std::span<const unsigned>, double);
template point ideal_displacement(const mesh_core_q4&, unsigned, std::span<const unsigned>, double);
template ring_measures ring_measures::of(const mesh_core_t3&, std::span<const edge>);
template ring_measures ring_measures::of(const mesh_core_q4&, std::span<const edge>);
template void ball_metric_record::prepare_ball_metric(const mesh_core_t3&, unsigned, std::span<const unsigned>, point);
template void ball_metric_record::prepare_ball_metric(const mesh_core_q4&, unsigned, std::span<const unsigned>, point);
template class ball_scorer<layout_t3>;
template class ball_scorer<layout_q4>;

}  // namespace vorn::skerra
