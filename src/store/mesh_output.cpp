/*
 * Turns a finished mesh into the caller's result arrays, and can start a mixed mesh from a
 * triangle mesh. `sort_quads_first` has to run before `write_mesh_outputs`, which takes the rows
 * after the quads for triangles. `write_mesh_outputs` and `load_triangle_mesh` move the arrays out
 * of their source, so whatever still reads that mesh, such as `edge_length_histogram`, has to come
 * earlier.
 */
#include "store/mesh_output.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "kernel/arrays/array_routines.h"
#include "platform/fennix2d.h"

namespace vorn::skerra {

template <class Layout>
void sort_quads_first(mesh_core<Layout>& mesh) {
  if (std::ranges::is_partitioned(mesh.connect, [](const auto& e) { return is_quad(e); })) return;
  // Both kinds keep their own order, and the triangles start where the quads end. For triangle,
  // quad, triangle, quad the counters start at 0 and 2, and the map is 2, 0, 3, 1.
  unsigned next_quad = 0, next_triangle = mesh.element_count() - count_triangles(mesh.connect);
  std::vector<unsigned> old_to_new(mesh.element_count());
  for (unsigned e = 0; e < mesh.element_count(); ++e)
    old_to_new[e] = is_quad(mesh.connect[e]) ? next_quad++ : next_triangle++;
  permute_entries(mesh.connect, old_to_new);
  permute_entries(mesh.neighbors, old_to_new);
  permute_entries(mesh.colors, old_to_new);
  permute_entries(mesh.qualities, old_to_new);
  apply_index_map(mesh.neighbors, old_to_new);
  apply_index_map(mesh.ancestors, old_to_new);
}

template <class Layout>
void edge_length_histogram(const mesh_core<Layout>& mesh, holvi::histogram& lengths) {
  lengths.clear_hits();
  mesh.for_each_edge([&](edge e) { lengths.process(mesh.metric_edge_length(e)); });
}

template <class Layout>
void write_mesh_outputs(mesh_core<Layout>& mesh, mesher::data_type& data) {
  data.n_elements = mesh.element_count();
  data.n_triangles = count_triangles(mesh.connect);
  data.n_quads = data.n_elements - data.n_triangles;
  data.n_nodes = mesh.count_used_nodes();
  data.n_total_nodes = mesh.node_count();
  // Needs at least one element, since the maximum of an empty range is undefined.
  data.n_subdomains = std::ranges::max(mesh.colors);
  const auto triangles = std::span(mesh.connect).subspan(data.n_quads);
  // `data.area` must be set beforehand. The quads get what the triangles leave of it, so the two
  // parts add up to the total.
  data.area_triangles = data.n_quads == 0 ? data.area : std::abs(fennix2d::area(mesh.coords, triangles));
  data.area_quads = data.area - data.area_triangles;

  release(mesh.element_stamps);
  data.ancestors = vector_of(std::exchange(mesh.ancestors, {}));
  data.colors = vector_of(std::exchange(mesh.colors, {}));
  data.shape_qualities = vector_of(std::exchange(mesh.qualities, {}));
  data.pos = matrix_of<double>(std::exchange(mesh.coords, {}));
  data.metrics = matrix_of<double>(std::exchange(mesh.metrics, {}));
  data.connectM = matrix_of<unsigned>(std::exchange(mesh.connect, {}));
  data.neighbors = matrix_of<unsigned>(std::exchange(mesh.neighbors, {}));

  data.histogram_QS.clear_hits();
  data.histogram_QS.process(data.shape_qualities);
}

void load_triangle_mesh(mesh_core_t3& from, mesh_core_q4& to) {
  const auto take_widened = [](std::vector<triangle>& rows) {
    std::vector<mixed_element> wide;
    wide.reserve(rows.size());
    for (const auto [a, b, c] : rows) wide.push_back({a, b, c, no_id});
    release(rows);
    return wide;
  };
  release(from.element_stamps);
  // Drops the elements and ancestors of `to`, so it has to come before they are filled.
  // `adopt_elements` comes last because it counts the rows of `connect`.
  to.assign_nodes(std::move(from.coords), std::move(from.metrics));
  to.ancestors = std::move(from.ancestors);
  to.connect = take_widened(from.connect);
  to.neighbors = take_widened(from.neighbors);
  to.colors = std::move(from.colors);
  to.qualities = std::move(from.qualities);
  to.adopt_elements();
}

void write_no_mesh(mesher::data_type& data) {
  data.connectM.clear();
  data.colors.clear();
  // The positions are kept, one node per column, so the count still matches them.
  data.n_total_nodes = static_cast<unsigned>(data.pos.cols());
  data.area = data.qmin = 0;
}

template void sort_quads_first(mesh_core_t3&);
template void sort_quads_first(mesh_core_q4&);
template void edge_length_histogram(const mesh_core_t3&, holvi::histogram&);
template void edge_length_histogram(const mesh_core_q4&, holvi::histogram&);
template void write_mesh_outputs(mesh_core_t3&, mesher::data_type&);
template void write_mesh_outputs(mesh_core_q4&, mesher::data_type&);

}  // namespace vorn::skerra
