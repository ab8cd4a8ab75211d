/*
 * Runs the quad mesher in one of three basic modes: mesh a domain from its boundary, improve a
 * given mesh, or only triangulate. Generation works on one shared mesh store: fill_domain puts in
 * a mapped grid or paired triangles, regularize_result then moves and repairs it, and the outputs
 * are written last. The steps share the handler, whose stopped state makes later ones fall
 * through, and converter_, whose presence tells the relaxation that middle nodes have to be
 * brought back first.
 */
#include "quad/delaunay_q4.h"

#include <cmath>
#include <numeric>

#include "store/structured_loop.h"

namespace vorn::skerra {
namespace {

// Each row adds up to 1, so a share raised in one phase must be taken from another in the same
// row.
constexpr run_phase_weights phase_weights{
    {{0.01, 0, 0.29, 0.3, 0.4, 0}, {0.1, 0, 0, 0, 0.9, 0}, {0.1, 0.9, 0, 0, 0, 0}}};

/// One figure for the worst and the mean of some values.
double figure_of(double least, double mean) {
  // The geometric mean lets a poor worst value pull down a good mean: 0.25 and 0.81 give 0.45. The
  // test also keeps two negative values from multiplying into a good figure.
  return least > negligible && mean > negligible ? std::sqrt(least * mean) : 0;
}

}  // namespace

delaunay_q4::delaunay_q4(const mesher::operating_mode_type& settings, mesher::data_type& record)
    : driver_base(settings, record, diagnostic::of_quad_mesher, phase_weights) {
  mode.quad_weight = clamp_weight(mode.quad_weight);
  if (!mode.refine_flag) mode.node_insertion_flag = false;
}

void delaunay_q4::run() {
  if (mode.basic_mode == generate_mode) generate();
  if (mode.basic_mode == regularize_mode) regularize_given();
  if (mode.basic_mode == triangulate_mode) triangulate_only();
  // Reached in every mode, also when generate returns early for an empty boundary.
  handler.finish();
}

void delaunay_q4::regularize(const optim_settings& settings, const quad_policy& policy, const message_handler& phase) {
  optimizer_q4(mesh, background_metric(), settings, policy, phase).regularize();
}

// Basic mode 0.

void delaunay_q4::generate() {
  if (input.boundary.empty()) return write_no_mesh(data);
  const stopwatch timer;
  load_boundary();
  handler.end_phase(initialization_phase);
  if (!handler.interrupted()) fill_domain();
  // Triangles can be left here when the boundary could not be halved, since the conversion is then
  // not tried. An earlier failure is not overwritten.
  if (mode.all_quad_flag && !handler.stopped() && count_triangles(mesh.connect) != 0)
    handler.fail(diagnostic::boundary_parity);
  data.mesh_time = timer.seconds();

  regularize_result();
  judge_generated_mesh();
  finish_outputs();
}

/// A mapped grid where the domain allows one. Under a background it has to be good, or better than the free mesh.
void delaunay_q4::fill_domain() {
  constexpr double good_grid_score = 0.6;
  const structured_loop_q4 boundary(mesh.coords, mesh.hard_entities);
  if (!input.background.empty())
    set_background_mesh(background_field::triangulation::all_live(input.background), nullptr);

  const bool wants_grid =
      mode.refine_flag && mode.structured_flag && input.isolated_nodes.empty() && input.repulsive_points.empty();
  const auto loop = wants_grid ? boundary.four_corners() : std::nullopt;
  bool structured = loop && mesh_as_grid(*loop);
  // Without a background the grid counts as 1 and is taken without a free mesh to compare.
  const double grid_score = structured && background ? mesh_score() : 1;
  if (!structured || grid_score < good_grid_score) {
    mesh_unstructured(mode.all_quad_flag ? boundary.halve_boundary(mesh.coords) : std::nullopt);
    // The free mesh has replaced the grid in the store by now, so a winning grid is mapped a
    // second time. With a grid at 0.5, a free mesh at 0.4 brings it back and one at 0.55 stays.
    structured = structured && !handler.stopped() && grid_score > mesh_score() && mesh_as_grid(*loop);
  }
  // Keeps the optimiser from breaking up the grid; the last flag also bars regularize_result from
  // splitting its poor quadrilaterals.
  if (structured) mode.node_insertion_flag = mode.node_removal_flag = mode.topology_change_flag = false;
}

bool delaunay_q4::mesh_as_grid(const fennix2d::four_sided_loop& loop) {
  handler.display(announcement::structured_mesh);
  // A converter left from the free mesh would make relax_split_nodes bring back middle nodes that
  // the grid does not have.
  converter_.reset();
  return mesh_structured(loop, fennix2d::mesh_struct_Q4);
}

/// `coarse` is there if quadrilaterals alone are wanted and the boundary allows them.
void delaunay_q4::mesh_unstructured(std::optional<coarse_boundary> coarse) {
  mesh_fine_triangles();
  handler.end_phase(triangle_phase);
  const bool all_quad = coarse.has_value();
  // Pairing takes two triangles at a time, so an odd count must leave one: 7 give at most 3
  // quadrilaterals. If all must be quadrilaterals, pairing is skipped and the conversion follows
  // directly.
  if (!handler.stopped() && !(all_quad && mesh.element_count() % 2 != 0))
    combine_triangles(all_quad, handler.phase_handler(combination_phase));
  if (all_quad && !handler.stopped() && count_triangles(mesh.connect) != 0) convert_all_quad(std::move(*coarse));
  handler.end_phase(combination_phase);
}

/// Weighs the shapes, the edge lengths and the share of triangles of the compact store; 1 at best.
double delaunay_q4::mesh_score() const {
  const double count = mesh.element_count();
  const double shape =
      figure_of(mesh.min_quality(), std::accumulate(mesh.qualities.begin(), mesh.qualities.end(), 0.0) / count);
  holvi::histogram lengths = data.histogram_QH;
  edge_length_histogram(mesh, lengths);
  const double size = length_term(figure_of(lengths.min_value(), lengths.mean_value()));
  const double score = size > 0 ? soften_to_reference(shape, size, mode.shape_weight) : 0;
  const double triangles = count_triangles(mesh.connect) / count;
  // The factor falls from 1 without triangles to 1 - quad_weight with nothing else; at a share of
  // 0.5 and a weight of 0.5 it is about 0.58. Zero is handled apart because its logarithm is
  // infinite.
  return triangles == 0 ? score : score * (1 + mode.quad_weight * triangles * (std::log(triangles) - 1));
}

void delaunay_q4::regularize_result() {
  const stopwatch timer;
  const message_handler phase = handler.phase_handler(regularization_phase);
  if (!handler.interrupted()) {
    handler.display(announcement::regularize_mesh);
    relax_split_nodes(wants_triangles_only(), phase);
  }
  if (!handler.stopped() && mesh.min_quality() < negligible) {
    // Must come before the failure is raised only in the sense that both belong together: the
    // edges tell the host where the fold touches its boundary.
    collect_degenerate_boundary_edges();
    handler.fail(diagnostic::folded_at_boundary);
  }
  if (!handler.stopped() && !mode.all_quad_flag && mode.topology_change_flag && split_poor_quads()) {
    relax_split_nodes(/*triangles_only=*/true, phase);
    split_poor_quads();  // the optimiser prefers quadrilaterals, and will have made some of them again
  }
  handler.end_phase(regularization_phase);
  data.optim_time = timer.seconds();
}

void delaunay_q4::relax_split_nodes(bool triangles_only, const message_handler& phase) {
  if (handler.interrupted()) return;
  const double quality =
      converter_ ? bring_back_middle_nodes(triangles_only, phase.sub_handler(0, 0)) : mesh.update_qualities();
  // A mesh that is still folded is not optimised; regularize_result finds it by its worst quality
  // and fails.
  if (mode.refine_flag && quality > negligible)
    regularize(optim_settings::of(mode), {mode.quad_weight, mode.all_quad_flag, triangles_only}, phase);
  // split_poor_quads needs a compact store.
  mesh.compact();
}

void delaunay_q4::collect_degenerate_boundary_edges() {
  edge_set degenerate;
  for (const unsigned e : mesh.live_elements())
    if (mesh.qualities[e] <= negligible)
      for (const edge side : sides(mesh.connect[e])) degenerate.insert(side);
  // Starts from the edges already recorded, so earlier findings survive; the values are positions
  // in the input boundary.
  std::vector<unsigned> faulty = entries_of(data.faulty_edges);
  for (unsigned j = 0; j < input.boundary.size(); ++j)
    if (degenerate.contains(input.boundary[j])) faulty.push_back(j);
  sort_unique(faulty);
  data.faulty_edges = vector_of(faulty);
}

// Basic mode 1.

void delaunay_q4::regularize_given() {
  if (data.connectM.empty()) return;
  load_given_mesh();
  if (!handler.interrupted()) {
    // The repulsive points and the background have to be in place before the callback below starts
    // the optimiser, which reads the background metric.
    register_repulsive_points();
    if (!input.background.empty())
      set_background_mesh(background_field::triangulation::all_live(input.background), nullptr);
  }
  regularize_given_mesh([&] {
    regularize(optim_settings::of(mode), {.quad_weight = mode.quad_weight, .all_quad = mode.all_quad_flag},
               handler.phase_handler(regularization_phase));
  });
  finish_outputs();
}

}  // namespace vorn::skerra
