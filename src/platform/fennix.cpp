/*
 * Limits in place how fast sizes grow from node to node, and measures the edges of a mesh in its
 * metric.
 */
#include "platform/fennix.h"

#include <functional>
#include <queue>

#include "kernel/metric/length.h"
#include "kernel/topology/mesh_topology.h"

namespace vorn::fennix {

void bound_metric_variations(std::span<const skerra::edge> edges, double ratio, std::vector<double>& sizes) {
  // Smallest first, as for shortest paths: a size is final when its turn comes.
  const skerra::csr_graph graph = skerra::node_graph(edges, sizes.size());
  using sized_node = std::pair<double, unsigned>;
  // A node is queued again whenever its size drops; the outdated entry is recognised below by its
  // size. Sizes are final in this order only if `ratio` is at least 1, else two neighbours would
  // keep lowering each other.
  std::priority_queue<sized_node, std::vector<sized_node>, std::greater<>> queue;
  for (unsigned node = 0; node < sizes.size(); ++node)
    if (sizes[node] > 0) queue.emplace(sizes[node], node);
  while (!queue.empty()) {
    const auto [size, node] = queue.top();
    queue.pop();
    if (size != sizes[node]) continue;
    for (const unsigned next : graph[node]) {
      // With ratio 2, sizes 1, 5, 5 in a row become 1, 2, 4. A size of 0 never passes this test
      // and stays.
      if (!(sizes[next] > ratio * size)) continue;
      sizes[next] = ratio * size;
      queue.emplace(sizes[next], next);
    }
  }
}

void edge_qualities(std::span<const skerra::point> coords, const std::vector<skerra::mixed_element>& elements,
                    std::span<const skerra::metric> metrics, holvi::histogram& lengths) {
  std::vector<skerra::mixed_element> neighbors;
  skerra::build_neighbors(elements, coords.size(), neighbors);
  skerra::for_each_edge(elements, neighbors, std::vector<unsigned>(elements.size(), 1), [&](skerra::edge e) {
    lengths.process(metric_vector_length(coords[e.to] - coords[e.from], metrics[e.from], metrics[e.to]));
  });
}

}  // namespace vorn::fennix
