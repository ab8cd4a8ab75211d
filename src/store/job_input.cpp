/*
 * Copies the index arrays of a data record into plain vectors and back, and prepares what a run
 * derives from them: a node order, sizes and metrics. Sizes start as mean lengths of the boundary
 * edges at each node, and serve where no valid metric is given. Node ids index the coordinates and
 * maps directly, so they must be in range.
 */
#include "store/job_input.h"

#include <algorithm>

#include "kernel/arrays/array_routines.h"
#include "kernel/topology/cuthill_mckee.h"
#include "platform/fennix.h"

namespace vorn::skerra {

job_input job_input::of(const mesher::data_type& data) {
  return {columns_of<edge>(data.connectB), entries_of(data.isolated_nodes), entries_of(data.repulsive_points),
          columns_of<triangle>(data.background_mesh)};
}

void job_input::write_to(mesher::data_type& data) const {
  data.connectB = matrix_of<unsigned>(boundary);
  data.isolated_nodes = vector_of(isolated_nodes);
  data.repulsive_points = vector_of(repulsive_points);
  data.background_mesh = matrix_of<unsigned>(background);
}

void job_input::renumber(std::span<const unsigned> old_to_new) {
  for (edge& e : boundary) e = {old_to_new[e.from], old_to_new[e.to]};
  apply_index_map(isolated_nodes, old_to_new);
  apply_index_map(repulsive_points, old_to_new);
  apply_index_map(background, old_to_new);
}

bool has_finite_coordinates(const mesher::data_type& data, unsigned basic_mode) {
  const auto finite = [&](const dense1D<unsigned>& nodes) {
    return std::all_of(nodes.begin(), nodes.end(), [&](unsigned node) {
      // Entries equal to `no_id` name no node and are passed over before they could index `pos`.
      return node == no_id || is_finite({data.pos(0, node), data.pos(1, node)});
    });
  };
  if (!finite(data.connectB.as_vector()) || !finite(data.isolated_nodes)) return false;
  if (basic_mode == triangulate_mode) return true;
  if (!finite(data.repulsive_points) || !finite(data.background_mesh.as_vector())) return false;
  return basic_mode != regularize_mode || finite(data.connectM.as_vector());
}

std::vector<unsigned> renumber_input(const csr_graph& boundary, std::span<const unsigned> isolated_nodes) {
  std::vector<unsigned> order = cuthill_mckee(boundary);
  std::vector<bool> numbered(boundary.size());
  for (const unsigned node : order) numbered[node] = true;
  // Keeps the result a permutation: a node listed twice, or both on the boundary and isolated,
  // enters once, at its first place.
  const auto append = [&](unsigned node) {
    if (!numbered[node]) order.push_back(node);
    numbered[node] = true;
  };
  for (const unsigned node : isolated_nodes) append(node);
  const auto hard_count = static_cast<std::ptrdiff_t>(order.size());
  for (unsigned node = 0; node < boundary.size(); ++node) append(node);
  // With 6 nodes, 4 and 2 from `cuthill_mckee` and 5 isolated, the order is 4 2 5 0 1 3 with
  // `hard_count` 3, and the rotation makes it 0 1 3 4 2 5.
  std::rotate(order.begin(), order.begin() + hard_count, order.end());
  return order;
}

// Divides in place and hands the sums over, so the object is spent afterwards. Nodes with count 0
// are skipped, which keeps their 0 where 0/0 would give NaN.
std::vector<double> edge_length_means::average_by_counts() && {
  for (std::size_t node = 0; node < sums_.size(); ++node)
    if (counts_[node] != 0) sums_[node] /= counts_[node];
  return std::move(sums_);
}

std::vector<double> default_node_sizes(std::span<const point> coords, std::span<const edge> boundary) {
  constexpr double largest_size_ratio = 4;
  edge_length_means means(coords);
  // Each edge counts at both its ends: a node between edges of length 1 and 3 gets 2, before the
  // variation is bounded.
  for (const edge e : boundary) means.accumulate(e);
  std::vector<double> sizes = std::move(means).average_by_counts();
  fennix::bound_metric_variations(boundary, largest_size_ratio, sizes);
  return sizes;
}

std::vector<metric> metrics_from_sizes(std::span<const double> sizes, std::span<const metric> given) {
  std::vector<metric> metrics(sizes.size());
  for (std::size_t node = 0; node < sizes.size(); ++node) {
    // `given` may be shorter than `sizes`, or empty; the nodes beyond its end fall back on their
    // size. A size of 0 or NaN fails the second test and leaves the metric as it was initialised.
    if (node < given.size() && is_positive_definite(given[node]))
      metrics[node] = given[node];
    else if (sizes[node] > 0)
      metrics[node] = metric::isotropic(sizes[node]);
  }
  return metrics;
}

}  // namespace vorn::skerra
