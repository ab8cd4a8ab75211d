// How the nodes of the boundary triangulation come by their metrics: from a background mesh, or from each other.

#include "platform/fennix.h"
#include "triangle/delaunay_t3.h"

namespace vorn::skerra {

bool delaunay_t3::background_mesh_valid() const {
  return std::ranges::all_of(input.background,
                             [&](const triangle& nodes) { return mesh.element_quality(nodes) > negligible; });
}

void delaunay_t3::install_background_mesh() {
  if (!background_mesh_valid()) return handler.fail(diagnostic::invalid_background);
  set_background_mesh(background_field::triangulation::all_live(input.background), &mesh.own_field);
  for (unsigned node = 0; node < mesh.node_count(); ++node) {
    if (!mesh.is_used(node)) continue;
    if (const auto found = background->field().evaluate(mesh.coords[node])) mesh.metrics[node] = found->tensor;
  }
}

/// Freezes the boundary triangulation as the field, which the refined mesh would otherwise carry itself.
void delaunay_t3::background_from_current() {
  mesh.compact_elements();
  set_background_mesh({mesh.connect, mesh.colors}, &mesh.own_field);
}

void delaunay_t3::complete_metrics() {
  std::vector<unsigned> missing = mesh.hard_entities.nodes();
  std::erase_if(missing, [&](unsigned node) {
    return !mesh.is_live(mesh.ancestors[node]) || is_positive_definite(mesh.metrics[node]);
  });
  if (missing.empty()) return;
  mersenne_twister random;
  interpolate_missing_metrics(random, std::move(missing));
}

/// Over a triangulation of their neighbours that have one; outside that, from the closest of these.
void delaunay_t3::interpolate_missing_metrics(mersenne_twister& random, std::vector<unsigned> missing) {
  const auto has_metric = [&](unsigned node) { return is_positive_definite(mesh.metrics[node]); };
  std::vector<unsigned> around, ball;
  for (const unsigned node : missing) {
    mesh.collect_ball(node, ball);
    for (const unsigned e : ball) std::ranges::copy_if(mesh.connect[e], std::back_inserter(around), has_metric);
  }
  sort_unique(around);
  if (around.size() < 3) return;

  data_type_t3 neighborhood;
  neighborhood.pos = matrix_of<double>(mesh.coords);
  neighborhood.isolated_nodes = vector_of(around);
  operating_mode_type_t3 triangulation;
  triangulation.basic_mode = triangulate_mode;
  delaunay_t3(triangulation, neighborhood).run();
  if (neighborhood.error_code == error_memory) throw std::bad_alloc();
  fennix2d::interpolate_metrics(mesh.coords, columns_of<triangle>(neighborhood.connectM), missing, mesh.metrics);

  std::erase_if(missing, has_metric);
  if (missing.empty()) return;
  random.shuffle(around);
  const fennix::node_detector detector(mesh.coords, around);
  for (const unsigned node : missing) mesh.metrics[node] = mesh.metrics[detector.find_closest(node)];
}

}  // namespace vorn::skerra
