// From triangles to quadrilaterals by pairing them, and back for those that the host finds too poor.

#include "local_ops/local_remesher.h"
#include "quad/delaunay_q4.h"

namespace vorn::skerra {

void delaunay_q4::merge_triangle_pairs(const criteria_weights& weights, const message_handler& phase) {
  criteria_combine scoring(mesh, weights);
  const fixed_masks none;
  quad_combiner_q4(mesh, scoring, none, local_op_rules::for_combination(mode.shape_weight)).run(phase);
  phase.finish();
}

void delaunay_q4::combine_triangles(bool all_quad, const message_handler& phase) {
  if (handler.interrupted()) return;
  const message_handler pairing = phase.sub_handler(0.5, 1), second_chance = phase.sub_handler(0.5, 1);
  merge_triangle_pairs({.triangle_base = 1 / mode.quad_weight - 1, .hard_corner_base = 0.35}, pairing);
  mesh.compact();

  // An even number of triangles may yet vanish, which would spare the conversion.
  if (const unsigned triangles = count_triangles(mesh.connect); all_quad && triangles != 0 && triangles % 2 == 0) {
    optim_settings quick = optim_settings::of(mode);
    quick.level = 1;
    const quad_policy policy{
        .quad_weight = mode.quad_weight, .all_quad = true, .triangles_only = wants_triangles_only()};
    regularize(quick, policy, phase);
    mesh.compact();
  }
  second_chance.finish();
  phase.pop_phases(2);
}

/// The store must be compact. False if there was nothing to split.
bool delaunay_q4::split_poor_quads() {
  if (!(mode.min_quad_quality >= negligible)) return false;
  std::vector<mixed_element> elements;
  std::vector<unsigned> colors, split_colors;
  std::vector<triangle> halves;
  for (const unsigned e : mesh.live_elements()) {
    const bool poor = is_quad(mesh.connect[e]) && (mesh.qualities[e] < mode.min_quad_quality - negligible);
    if (poor && fennix2d::split_Q4_into_T3(mesh.coords, mesh.metrics, mesh.connect[e], halves)) {
      split_colors.resize(halves.size(), mesh.colors[e]);
    } else {
      elements.push_back(mesh.connect[e]);
      colors.push_back(mesh.colors[e]);
    }
  }
  if (halves.empty()) return false;
  for (const auto [a, b, c] : halves) elements.push_back({a, b, c, no_id});
  colors.insert(colors.end(), split_colors.begin(), split_colors.end());
  mesh.assign_elements(std::move(elements), std::move(colors));
  mesh.update_qualities();
  return true;
}

}  // namespace vorn::skerra
