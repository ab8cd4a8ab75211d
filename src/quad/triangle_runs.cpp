// The quad mesher's runs of the triangle mesher, and the import of their meshes and codes.

#include "quad/delaunay_q4.h"
#include "triangle/delaunay_t3.h"

namespace vorn::skerra {
namespace {

int public_code_of(int triangle_error) {
  switch (triangle_error) {
    case error_background_mesh_t3: return error_background_mesh;
    case error_degenerated_element_t3: return error_degenerated_element;
    default: return triangle_error;
  }
}

/// Of the triangle mesher's warnings, only the one on shape quality is not passed on: these shapes are not final.
void copy_warning(const data_type_t3& result, const message_handler& handler) {
  if (result.warning_code != 0 && result.warning_code != warning_shape_quality && result.error_code == 0)
    handler.warn({result.warning_code, result.message, result.detail});
}

/// Adds to `columns` those of the boundary edges that the listed coarse edges stand for.
void edges_touching_nodes(const dense1D<unsigned>& listed, const coarse_boundary& coarse,
                          std::span<const edge> boundary, dense1D<unsigned>& columns) {
  if (listed.empty()) return;
  hard_entity_set middles;
  for (const unsigned k : listed) middles.add_node(coarse.middle_nodes[k]);
  std::vector<unsigned> all = entries_of(columns);
  for (unsigned j = 0; j < boundary.size(); ++j)
    if (middles.has_node(boundary[j].from) || middles.has_node(boundary[j].to)) all.push_back(j);
  sort_unique(all);
  columns = vector_of(all);
}

}  // namespace

/// The run takes up the given share of this run's progress, from where that stands now.
operating_mode_type_t3 delaunay_q4::embedded_settings(double progress_share) const {
  return {.strict_flag = mode.strict_flag,
          .subdomain_rule = mode.subdomain_rule,
          .refine_flag = mode.refine_flag,
          .boundary_background_flag = mode.boundary_background_flag,
          .nodes_limit = mode.nodes_limit,
          .optim_level = 0,
          .uniform_metric = mode.uniform_metric,
          .uniform_metric_blend = mode.uniform_metric_blend,
          .shape_weight = mode.shape_weight,
          .refinement_spacing = mode.refinement_spacing,
          .interrupt_fn = mode.interrupt_fn,
          .user_pointer = mode.user_pointer,
          .progress_start = handler.own_progress().evaluate(),
          .progress_span = progress_share * mode.progress_span};
}

/// Replaces the mesh by the triangles of the job, on the input nodes with the metrics that they have now.
data_type_t3 delaunay_q4::mesh_triangles(const job_input& job, const operating_mode_type_t3& settings) {
  mesh.assign_nodes({mesh.coords.begin(), mesh.coords.begin() + input_node_count},
                    {mesh.metrics.begin(), mesh.metrics.begin() + input_node_count});
  data_type_t3 result;
  if (handler.interrupted()) return result;
  result.pos = matrix_of<double>(mesh.coords);
  result.metrics = matrix_of<double>(mesh.metrics);
  job.write_to(result);
  delaunay_t3 triangle_mesher(settings, result);
  triangle_mesher.renumber = false;
  triangle_mesher.heir = &mesh;
  triangle_mesher.run();
  return result;
}

void delaunay_q4::copy_triangle_results(const data_type_t3& result) {
  if (result.error_raised()) handler.fail({public_code_of(result.error_code), result.message, result.detail});
  copy_warning(result, handler);
  data.outside_nodes = result.outside_nodes;
  data.outside_edges = result.outside_edges;
  data.faulty_edges = result.faulty_edges;
  data.area = result.area;
  data.n_subdomains = result.n_subdomains;
  data.orientation = result.orientation;
  data.box_min = result.box_min;
  data.box_max = result.box_max;
}

/// The host's own boundary has been meshed already, so what goes wrong here is due to the halving, or to us.
void delaunay_q4::copy_coarse_results(const data_type_t3& result, const coarse_boundary& coarse) {
  switch (result.error_code) {
    case 0: break;
    case error_node:
    case error_edge:
    case error_boundary_not_closed: handler.fail(diagnostic::coarse_boundary_failed); break;
    case error_degenerated_element_t3: handler.fail({error_degenerated_element, result.message, result.detail}); break;
    case error_memory:
    case error_nodes_limit: handler.fail({result.error_code, result.message, result.detail}); break;
    default: handler.fail({error_internal, result.message, result.detail});
  }
  copy_warning(result, handler);
  // The skipped nodes are no hard nodes of this run, so it cannot name those that the first one found outside.
  std::vector<unsigned> outside = entries_of(data.outside_nodes);
  outside.insert(outside.end(), result.outside_nodes.begin(), result.outside_nodes.end());
  sort_unique(outside);
  data.outside_nodes = vector_of(outside);
  edges_touching_nodes(result.outside_edges, coarse, input.boundary, data.outside_edges);
  edges_touching_nodes(result.faulty_edges, coarse, input.boundary, data.faulty_edges);
}

void delaunay_q4::mesh_fine_triangles() {
  if (handler.stopped()) return;
  copy_triangle_results(
      mesh_triangles(input, embedded_settings(handler.own_progress().weight_of_phase(triangle_phase))));
}

/// The split makes about four nodes of one.
unsigned delaunay_q4::coarse_nodes_limit(const coarse_boundary& coarse) const {
  if (mode.nodes_limit == UINT_MAX) return UINT_MAX;
  return static_cast<unsigned>((1.25 * static_cast<double>(coarse.edges.size()) + mode.nodes_limit) * 2 / 9);
}

/// The metrics have been scaled to twice the size. The skipped nodes keep new ones away from their places.
void delaunay_q4::mesh_coarse_triangles(const coarse_boundary& coarse) {
  job_input job = input;
  job.boundary = coarse.edges;
  job.repulsive_points.insert(job.repulsive_points.end(), coarse.middle_nodes.begin(), coarse.middle_nodes.end());
  for (const edge e : input.boundary)
    if (e.from == e.to) job.isolated_nodes.push_back(e.from);
  std::vector<unsigned> skipped = coarse.middle_nodes;
  sort_unique(skipped);
  sort_unique(job.isolated_nodes);
  remove_sorted_values(job.isolated_nodes, skipped);

  operating_mode_type_t3 settings = embedded_settings(0);
  for (unsigned k = 0; k < 3; ++k) settings.uniform_metric[k] *= coarse_scale;
  settings.uniform_metric_blend *= settings.uniform_metric_blend + 2;  // the growth over two of the fine edges
  settings.nodes_limit = coarse_nodes_limit(coarse);
  copy_coarse_results(mesh_triangles(job, settings), coarse);
}

void delaunay_q4::triangulate_only() {
  data_type_t3 result;
  result.pos = data.pos;
  result.connectB = data.connectB;
  result.isolated_nodes = data.isolated_nodes;
  const operating_mode_type_t3 settings{.basic_mode = triangulate_mode,
                                        .strict_flag = mode.strict_flag,
                                        .extract_boundary_flag = mode.extract_boundary_flag,
                                        .nodes_limit = mode.nodes_limit,
                                        .uniform_metric = {},
                                        .display_fn = mode.display_fn,
                                        .interrupt_fn = mode.interrupt_fn,
                                        .user_pointer = mode.user_pointer};
  delaunay_t3(settings, result).run();
  copy_triangle_results(result);

  if (data.pos.rows() != 2) data.pos = result.pos;
  data.connectM = result.connectM;
  data.connectB = result.connectB;
  data.neighbors = result.neighbors;
  data.shape_qualities = result.shape_qualities;
  data.histogram_QS = result.histogram_QS;
  data.n_nodes = result.n_nodes;
  data.n_total_nodes = result.n_total_nodes;
  data.n_hard_nodes_in = result.n_hard_nodes_in;
  data.n_hard_nodes = result.n_hard_nodes;
  data.n_hard_edges_in = result.n_hard_edges_in;
  data.n_hard_edges = result.n_hard_edges;
  data.n_elements = result.n_elements;
  data.n_triangles = result.n_triangles;
  data.area_triangles = result.area_triangles;
  data.qmin = result.qmin;
  data.mesh_time = result.front_time;
}

}  // namespace vorn::skerra
