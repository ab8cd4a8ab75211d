// The way to quadrilaterals alone: a mixed mesh of twice the size, split, and drawn onto the host's boundary.

#include <algorithm>
#include <array>

#include "quad/delaunay_q4.h"

namespace vorn::skerra {
namespace {

// The steps of the conversion, and their shares in its progress.
enum : unsigned { pairing_step, regularizing_step, splitting_step };
constexpr std::array step_weights{0.4, 0.4, 0.2};

std::vector<edge> sorted_rim(const mesh_core_q4& mesh) {
  std::vector<edge> rim = free_edges(mesh.connect, mesh.neighbors);
  std::sort(rim.begin(), rim.end());
  return rim;
}

}  // namespace

void delaunay_q4::scale_metrics(double factor) {
  for (metric& m : mesh.metrics) m = factor * m;
  if (background) background->scale_metrics(factor);
}

void delaunay_q4::combine_coarse_triangles(const coarse_boundary& coarse, const message_handler& phase) {
  mesh.hard_entities.clear_edges();
  mesh.hard_entities.add_edges(coarse.edges, hard_entity_set::sides::recorded);
  merge_triangle_pairs({.triangle_base = 0.4}, phase.phase_handler(pairing_step));
  optim_settings settings = optim_settings::of(mode);
  settings.nodes_limit = coarse_nodes_limit(coarse);
  const quad_policy mixed{.quad_weight = mode.quad_weight, .all_quad = false, .triangles_only = wants_triangles_only()};
  regularize(settings, mixed, phase.phase_handler(regularizing_step));
  mesh.compact();
  phase.end_phase(regularizing_step);
}

void delaunay_q4::convert_all_quad(coarse_boundary coarse) {
  const std::vector<edge> rim = sorted_rim(mesh);
  scale_metrics(coarse_scale);
  mesh_coarse_triangles(coarse);
  // The coarse mesh is not on the host's boundary, and so is nothing to end a run with.
  if (handler.interrupted()) return mesh.discard_elements();

  const message_handler phase = handler.phase_handler(combination_phase);
  for (const double weight : step_weights) phase.own_progress().add_phase(weight, 1);
  const unsigned first_new_node = mesh.node_count();
  hard_entity_set fine_entities = mesh.hard_entities;
  combine_coarse_triangles(coarse, phase);
  const std::vector<hard_centre> centres = group_leftover_triangles(mesh);
  mesh.hard_entities = std::move(fine_entities);
  scale_metrics(1 / coarse_scale);
  if (handler.stopped()) return mesh.discard_elements();

  converter_.emplace(mesh, background_metric(), std::move(coarse));
  // A loop that is too short, or a conflict that was tolerated, can make the coarse domain another than the host's.
  if (!converter_->pair_triangles(centres, rim) || !converter_->split_elements_into_quads() || sorted_rim(mesh) != rim)
    return handler.fail(diagnostic::split_impossible);
  if (background) {
    for (unsigned node = first_new_node; node < mesh.node_count(); ++node)
      if (mesh.is_used(node)) mesh.place(node, with_field_metric(background_metric(), mesh.site_of(node)));
  }
  mesh.update_qualities();
  phase.end_phase(splitting_step);
  phase.pop_phases(step_weights.size());
}

/// Where a skipped boundary node folds its elements, it approaches its place from the middle of its coarse edge while
/// the optimiser makes room. Returns the worst quality with all of them in place.
double delaunay_q4::bring_back_middle_nodes(bool triangles_only, const message_handler& phase) {
  constexpr unsigned cycles = 20, bisections = 10;
  const auto quality_at = [&](double t) {
    converter_->place_middle_nodes(t);
    return mesh.update_qualities();
  };
  optim_settings settings = optim_settings::of(mode);
  settings.shape_weight = 0.7;
  double reached = 0;
  for (unsigned cycle = 0; cycle < cycles && !handler.stopped(); ++cycle) {
    double t = 1, quality = quality_at(t);
    if (quality >= negligible) return quality;
    for (unsigned tries = 1; tries < bisections && quality < negligible; ++tries) {
      t = (t + reached) / 2;
      quality = quality_at(t);
    }
    if (!(quality > negligible)) break;  // nothing has changed, so another cycle would fare no better
    reached = t;
    settings.level = cycle < cycles / 2 ? 2 : 3;
    regularize(settings, {.quad_weight = 0.5, .all_quad = mode.all_quad_flag, .triangles_only = triangles_only}, phase);
  }
  return quality_at(1);
}

}  // namespace vorn::skerra
