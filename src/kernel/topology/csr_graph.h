// Compressed rows of ids: the elements of each node, and the nodes that share an element with it.
#pragma once

#include <numeric>
#include <span>
#include <utility>
#include <vector>

#include "kernel/topology/element.h"

namespace vorn::skerra {

struct csr_graph {
  std::vector<std::size_t> offsets{0};
  std::vector<unsigned> targets;

  unsigned size() const { return static_cast<unsigned>(offsets.size() - 1); }
  std::span<const unsigned> operator[](unsigned row) const {
    return std::span(targets).subspan(offsets[row], offsets[row + 1] - offsets[row]);
  }
};

constexpr std::array<unsigned, 2> nodes_of(edge e) { return {e.from, e.to}; }

/// For each of `node_count` nodes its elements (or edges), ascending.
template <class Elements>
csr_graph node_elements_csr(const Elements& elements, std::size_t node_count) {
  // Counting two places ahead lets the offsets serve as the write positions, and leaves them right afterwards.
  csr_graph graph;
  graph.offsets.assign(node_count + 2, 0);
  for (const auto& e : elements)
    for (const std::size_t node : nodes_of(e)) ++graph.offsets[node + 2];
  std::partial_sum(graph.offsets.begin(), graph.offsets.end(), graph.offsets.begin());
  graph.targets.resize(graph.offsets.back());
  for (unsigned e = 0; e < elements.size(); ++e)
    for (const std::size_t node : nodes_of(elements[e])) graph.targets[graph.offsets[node + 1]++] = e;
  graph.offsets.pop_back();
  return graph;
}

/// For each node the others of its elements (or edges), each once, in the order in which they are met.
template <class Elements>
csr_graph node_graph(const Elements& elements, std::size_t node_count) {
  const csr_graph elements_of = node_elements_csr(elements, node_count);
  std::vector<unsigned> listed_for(node_count, no_id);
  csr_graph graph;
  graph.offsets.reserve(node_count + 1);
  for (unsigned node = 0; node < node_count; ++node) {
    listed_for[node] = node;
    for (const unsigned e : elements_of[node])
      for (const unsigned other : nodes_of(elements[e]))
        if (std::exchange(listed_for[other], node) != node) graph.targets.push_back(other);
    graph.offsets.push_back(graph.targets.size());
  }
  return graph;
}

}  // namespace vorn::skerra
