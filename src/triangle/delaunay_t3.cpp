/*
 * Drives the triangle mesher in three modes: meshing a domain from its boundary, regularizing a
 * given mesh, and triangulating nodes alone. Meshing a domain first tries a structured grid;
 * failing that, it triangulates the hard nodes, recovers the boundary, colours the subdomains,
 * settles the metrics, refines and regularizes. The steps share the mesh, the data record and the
 * handler. Most of them ask the handler first and do nothing after an interruption, so control
 * still runs down to the common final step that hands over the result.
 */
#include "triangle/delaunay_t3.h"

#include "optim/edge_swaps.h"
#include "optim/optimizer_t3.h"
#include "store/structured_loop.h"
#include "triangle/boundary_recovery.h"
#include "triangle/refiner.h"
#include "triangle/subdomains.h"

namespace vorn::skerra {
namespace {

// Each row adds up to 1, and the rows fit the basic modes in order. The third, for instance, has
// its 0.1 and 0.9 in the first two columns, and that mode ends just the initialization and
// triangulation phases.
constexpr run_phase_weights phase_weights{
    {{0.01, 0.09, 0.05, 0.6, 0.25, 0}, {0.1, 0, 0, 0, 0.9, 0}, {0.1, 0.9, 0, 0, 0, 0}}};

std::optional<uniform_target> uniform_target_of(const operating_mode_type_t3& mode) {
  return uniform_target::of(metric_of(mode.uniform_metric), mode.uniform_metric_blend);
}

}  // namespace

delaunay_t3::delaunay_t3(const operating_mode_type_t3& settings, data_type_t3& record)
    : driver_base(settings, record, diagnostic::of_triangle_mesher, phase_weights) {
  if (mode.basic_mode == generate_mode && !mode.refine_flag) mode.node_insertion_flag = false;
  if (mode.basic_mode == triangulate_mode) mode.edge_histogram_flag = false;
}

void delaunay_t3::run() {
  if (mode.basic_mode == generate_mode) generate();
  if (mode.basic_mode == regularize_mode) regularize_given();
  if (mode.basic_mode == triangulate_mode) triangulate_only();
  // This is reached in every mode, also when a mode returns early for want of input.
  handler.finish();
}

// Basic mode 0.

void delaunay_t3::generate() {
  if (input.boundary.empty()) return write_no_mesh(data);
  const stopwatch timer;
  load_boundary();
  handler.end_phase(initialization_phase);
  // A structured grid replaces all the steps in this block, so their times are not written then.
  if (!try_structured()) {
    mesh_front();
    settle_metrics();
    data.front_time = timer.seconds();
    refine_interior();
    regularize_result();
  }
  if (handler.stopped()) mesh.discard_elements();
  judge_generated_mesh();
  finalize();
  data.n_hard_nodes -= static_cast<unsigned>(data.outside_nodes.size());
  // The list has an entry for each position in the input, so an edge given twice can count twice.
  // The limit keeps the unsigned difference from wrapping around.
  data.n_hard_edges -= std::min(data.n_hard_edges, static_cast<unsigned>(data.outside_edges.size()));
}

bool delaunay_t3::try_structured() {
  if (handler.stopped() || !mode.refine_flag || mode.structured_pattern < 0 || !input.isolated_nodes.empty() ||
      !input.repulsive_points.empty())
    return false;
  const structured_loop_t3 boundary(mesh.coords, mesh.hard_entities);
  const auto loop = boundary.four_corners();
  const auto cut_grid = [&](std::vector<point>& coords, const fennix2d::four_sided_loop& sides) {
    return fennix2d::mesh_struct_T3(coords, sides, mode.structured_pattern);
  };
  return loop && mesh_structured(*loop, cut_grid);
}

/// Triangulates the domain on its hard nodes.
void delaunay_t3::mesh_front() {
  if (!handler.interrupted()) handler.display(announcement::front_mesh);
  triangulate_hard_nodes({.factor = 2, .auxiliary_nodes = true});
  handler.end_phase(triangulation_phase);

  if (!handler.interrupted())
    attempt(diagnostic::no_memory_to_recover, [&] { recover_boundary(mesh, input.boundary, input.isolated_nodes); });
  // The phase is ended even if its work was skipped, before the function gives up.
  handler.end_phase(recovery_phase);
  if (handler.interrupted()) return;

  // The report below asks which triangles are live and reads the area and the orientation, so the
  // colouring and the area must come before it. It also fills the list of outside edges that is
  // tested after it.
  const subdomains found = color_subdomains(mesh, mode.subdomain_rule);
  data.n_subdomains = found.count;
  data.orientation = found.orientation;
  data.area = mesh.area();
  report_hard_entities();
  if (!data.outside_edges.empty()) drop_outside_boundary_edges();
  swap_edges();
}

void delaunay_t3::triangulate_hard_nodes(delaunay_mgr::enclosure how) {
  if (handler.stopped()) return;
  const box bounds = mesh.triangulate_hard_nodes(how, handler.phase_handler(triangulation_phase));
  data.box_min = {bounds.min.x, bounds.min.y};
  data.box_max = {bounds.max.x, bounds.max.y};
}

void delaunay_t3::report_hard_entities() {
  const auto& conflicts = mesh.conflicting_entities;
  for (unsigned j = 0; j < input.boundary.size(); ++j) {
    const edge hard = input.boundary[j];
    if (hard.from == hard.to) continue;
    const edge_ref side = mesh.find_edge(hard);
    // An edge is outside if the mesh lacks it or if neither of its triangles is live; one live
    // side is enough to keep it. The positions are added in ascending order, which the binary
    // search in drop_outside_boundary_edges relies on.
    if (side.element == no_id || !(mesh.is_live(side.element) || mesh.is_live(mesh.across(side))))
      data.outside_edges.push_back(j);
    if (conflicts.edges.contains(hard)) data.faulty_edges.push_back(j);
  }
  for (const unsigned node : mesh.hard_entities.nodes())
    if (!mesh.is_live(mesh.ancestors[node])) data.outside_nodes.push_back(node);

  // The same finding is a failure in strict mode and a warning otherwise. Two cases do not go
  // through here: a domain without positive area fails in both modes, and poor orientation only
  // warns in both.
  const auto report = [&](bool happened, const diagnostic_text& strictly, const diagnostic_text& leniently) {
    if (!happened) return;
    if (mode.strict_flag)
      handler.fail(strictly);
    else
      handler.warn(leniently);
  };
  report(!conflicts.nodes.empty(), diagnostic::node_conflict, diagnostic::node_conflict_tolerated);
  report(!conflicts.edges.empty(), diagnostic::edge_conflict, diagnostic::edge_conflict_tolerated);
  if (!(data.area > 0)) handler.fail(mode.strict_flag ? diagnostic::not_closed_strict : diagnostic::not_closed);
  report(!data.outside_nodes.empty(), diagnostic::node_outside, diagnostic::node_discarded);
  report(!data.outside_edges.empty(), diagnostic::edge_outside, diagnostic::edge_discarded);
  if (data.orientation == 0) handler.warn(diagnostic::poorly_oriented);
}

/// Edges that are no part of the domain shall not set its sizes.
void delaunay_t3::drop_outside_boundary_edges() {
  attempt(diagnostic::no_memory_to_drop_edges, [&] {
    std::vector<edge> inside;
    for (unsigned j = 0; j < input.boundary.size(); ++j)
      if (!std::binary_search(data.outside_edges.begin(), data.outside_edges.end(), j))
        inside.push_back(input.boundary[j]);
    init_metrics(inside);
    // The qualities are measured in the metrics, which have just been set anew.
    mesh.update_qualities();
  });
}

void delaunay_t3::swap_edges() {
  constexpr double worthwhile_gain = 1.000001;
  if (!handler.interrupted()) swap_pass(mesh, worthwhile_gain);
}

/// Gives every node of the domain a metric, and the mesher its field.
void delaunay_t3::settle_metrics() {
  if (handler.interrupted()) return;
  register_repulsive_points();
  if (!input.background.empty()) install_background_mesh();
  // Installing the background may itself have failed, so the handler is asked again.
  if (handler.interrupted()) return;
  complete_metrics();
  // Only if the input has no background does the current mesh become one, and only after its
  // metrics are complete.
  if (input.background.empty() && mode.boundary_background_flag) background_from_current();
  mesh.update_qualities();
}

void delaunay_t3::refine_interior() {
  const stopwatch timer;
  if (mode.refine_flag && !handler.interrupted()) {
    handler.display(announcement::refine_mesh);
    std::size_t expected_nodes = 0;
    attempt(diagnostic::no_memory_to_refine, [&] { expected_nodes = reserve_for_refinement(); });
    // A failed reservation interrupts the run, so the refiner is not even built then.
    if (!handler.interrupted()) {
      const refinement_settings settings{.spacing = mode.refinement_spacing,
                                         .shape_weight = mode.shape_weight,
                                         .uniform = uniform_target_of(mode),
                                         .node_budget = mode.nodes_limit - mesh.hard_entities.node_count()};
      refiner_t3 refiner(mesh, background ? background->field() : mesh.own_field, settings);
      refiner.refine_passes(expected_nodes, handler.phase_handler(refinement_phase));
      if (refiner.node_budget() == 0) handler.warn(diagnostic::nodes_limit_reached);
    }
  }
  handler.end_phase(refinement_phase);
  data.refine_time = timer.seconds();
}

/// Returns the number of new nodes that there is room for.
std::size_t delaunay_t3::reserve_for_refinement() {
  constexpr double margin = 1.2;
  const double hard_nodes = mesh.hard_entities.node_count();
  double elements = std::nearbyint(margin * estimate_element_count(mesh, uniform_target_of(mode)));
  // A triangulation has about twice as many triangles as nodes, less those on its border. With an
  // estimate of 1000 triangles and 100 hard nodes, the margin gives 1200 triangles, and (1200 +
  // 100) / 2 = 650 nodes.
  double nodes = std::nearbyint((elements + hard_nodes) / 2);
  if (nodes > mode.nodes_limit) {
    nodes = mode.nodes_limit;
    elements = 2 * nodes;
  }
  // Input nodes that are not hard keep their places in the arrays and need room too. With 120
  // input nodes, 100 of them hard, 650 becomes 670.
  const auto node_room = static_cast<std::size_t>(nodes + (input_node_count - hard_nodes));
  mesh.reserve(node_room, static_cast<std::size_t>(elements + hard_nodes + 4));
  mesh.locator.tree.reserve(static_cast<std::size_t>(nodes));
  // The mesh may already hold more nodes than that; the result is then 0 instead of a wrapped
  // difference.
  return node_room - std::min<std::size_t>(node_room, mesh.node_count());
}

void delaunay_t3::regularize_result() {
  const stopwatch timer;
  if (!handler.interrupted()) {
    handler.display(announcement::regularize_mesh);
    // Without refinement, or at level 0, the mesh stays as it is, but the phase is still announced
    // and ended.
    if (mode.refine_flag && mode.optim_level != 0) {
      swap_edges();
      regularize();
    }
  }
  handler.end_phase(regularization_phase);
  data.optim_time = timer.seconds();
}

void delaunay_t3::regularize() {
  const auto chords = mode.edge_pass_flag ? optimizer_t3::hard_chords::split : optimizer_t3::hard_chords::kept;
  optimizer_t3(mesh, background_metric(), optim_settings::of(mode), chords, handler.phase_handler(regularization_phase))
      .regularize();
}

void delaunay_t3::finalize() {
  mesh.locator.tree.reset();
  if (!mesh.connect.empty()) mesh.delete_outside_elements();
  // With an heir the mesh goes into its store and finish_outputs is not called. If finish_mesh
  // returns false, the heir is given nothing.
  if (heir == nullptr)
    finish_outputs();
  else if (finish_mesh())
    load_triangle_mesh(mesh, *heir);
}

// Basic mode 1.

void delaunay_t3::regularize_given() {
  // Nothing is written in this case, not even by the final step.
  if (data.connectM.empty()) return;
  load_given_mesh();
  if (!handler.interrupted()) {
    if (!input.background.empty()) install_background_mesh();
    mesh.reload_locator();
    register_repulsive_points();
  }
  regularize_given_mesh([&] { regularize(); });
  finalize();
}

// Basic mode 2.

void delaunay_t3::triangulate_only() {
  const stopwatch timer;
  load_nodes(texts.no_memory_for_nodes);
  init_hard_entities(hard_entity_set::sides::ignored);
  handler.end_phase(initialization_phase);

  triangulate_hard_nodes({.factor = 10, .auxiliary_nodes = false});
  if (mode.strict_flag && !handler.stopped()) swap_edges_at_listed_nodes();
  if (handler.stopped()) {
    mesh.discard_elements();
  } else {
    // The triangles at the box are flagged first, so that the area and the worst quality are taken
    // after they are set apart.
    mesh.flag_box_elements();
    data.area = mesh.area();
    data.qmin = mesh.min_quality();
  }
  data.front_time = timer.seconds();
  handler.end_phase(triangulation_phase);

  if (!handler.failed()) handler.display(announcement::finalize_mesh);
  finalize();
  // The rim is read from the connectivity and neighbours in the record, so this must follow the
  // final step.
  if (mode.extract_boundary_flag && data.n_elements > 0) {
    const std::vector<edge> rim = free_edges(columns_of<triangle>(data.connectM), columns_of<triangle>(data.neighbors));
    data.connectB = matrix_of<unsigned>(rim);
  }
}

/// Takes edges away from the corners of the box, which brings the rim of the result nearer to the convex hull.
void delaunay_t3::swap_edges_at_listed_nodes() {
  optimizer_t3 optimizer(mesh, nullptr, {}, optimizer_t3::hard_chords::kept, handler);
  std::vector<unsigned> ball, partners;
  for (const unsigned corner_node : mesh.box_nodes) {
    // A swap changes the triangles around the corner, so they are collected afresh until a whole
    // round changes nothing.
    for (bool changed = true; changed;) {
      mesh.collect_ball(corner_node, ball);
      partners.clear();
      for (const unsigned e : ball) partners.insert(partners.end(), mesh.connect[e].begin(), mesh.connect[e].end());
      sort_unique(partners);
      // This also drops the corner itself, which is in every triangle of its ball.
      std::erase_if(partners, [&](unsigned node) { return contains(mesh.box_nodes, node); });
      std::ranges::sort(partners, {}, [&](unsigned node) {
        // The negated distance puts the farthest partner first; equal distances are settled by the
        // node number, so the order is always the same.
        return std::pair(-squared_distance(mesh.coords[corner_node], mesh.coords[node]), node);
      });
      changed = false;
      for (const unsigned node : partners) changed |= optimizer.improve_edge_between({corner_node, node});
    }
  }
}

}  // namespace vorn::skerra
