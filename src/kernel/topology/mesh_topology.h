// Routines over a connectivity and its neighbours, for triangle meshes and mixed ones alike.
//
// `neighbors[e][i]` is the element across local edge i of element e, and `no_id` where there is none.
#pragma once

#include <algorithm>
#include <span>
#include <vector>

#include "kernel/topology/csr_graph.h"
#include "kernel/topology/element.h"

namespace vorn::skerra {

/// Calls `visit` for each element around `node` until it returns false: counter-clockwise from `start`, and if that
/// ends at the boundary, on clockwise from `start`. True if the walk came full circle. The mesh must be conformal.
template <class Element, class Visit>
bool visit_node_ball(const std::vector<Element>& connect, const std::vector<Element>& neighbors, unsigned node,
                     unsigned start, Visit visit) {
  if (start == no_id) return false;
  unsigned e = start;
  do {
    if (!visit(e)) return false;
    e = neighbors[e][edge_arriving(connect[e], slot_of(connect[e], node))];
    if (e == start) return true;
  } while (e != no_id);
  e = start;
  do {
    e = neighbors[e][edge_leaving(connect[e], slot_of(connect[e], node))];
  } while (e != no_id && visit(e));
  return false;
}

/// Lists the elements in the order of `visit_node_ball`. True if they close around the node.
template <class Element>
bool collect_node_ball(const std::vector<Element>& connect, const std::vector<Element>& neighbors, unsigned node,
                       unsigned start, std::vector<unsigned>& ball) {
  ball.clear();
  return visit_node_ball(connect, neighbors, node, start, [&](unsigned e) {
    ball.push_back(e);
    return true;
  });
}

/// Links the elements that share an edge, whichever way they run along it. An edge of three elements or more links
/// nothing, and makes the result false.
template <class Element>
bool build_neighbors(const std::vector<Element>& connect, std::size_t node_count, std::vector<Element>& neighbors) {
  struct half_edge {
    unsigned far_node;
    edge_ref side;
    std::strong_ordering operator<=>(const half_edge&) const = default;
  };
  neighbors.assign(connect.size(), filled_with<Element>(no_id));
  const csr_graph elements_of = node_elements_csr(connect, node_count);
  std::vector<half_edge> fan;
  bool manifold = true;
  for (unsigned node = 0; node < node_count; ++node) {
    fan.clear();
    for (const unsigned e : elements_of[node]) {
      for (unsigned i = 0; i < corners(connect[e]); ++i)
        if (const edge side = get_local_edge(connect[e], i).ascending(); side.from == node && side.to != node)
          fan.push_back({side.to, {e, i}});
    }
    std::sort(fan.begin(), fan.end());
    for (std::size_t first = 0, last = 0; first < fan.size(); first = last) {
      while (last < fan.size() && fan[last].far_node == fan[first].far_node) ++last;
      if (last - first > 2) manifold = false;
      if (last - first != 2) continue;
      const edge_ref one = fan[first].side, other = fan[first + 1].side;
      neighbors[one.element][one.local] = other.element;
      neighbors[other.element][other.local] = one.element;
    }
  }
  return manifold;
}

/// The edges without a neighbour, element by element, each with its element on the left.
template <class Element>
std::vector<edge> free_edges(const std::vector<Element>& connect, const std::vector<Element>& neighbors) {
  std::vector<edge> edges;
  for (unsigned e = 0; e < connect.size(); ++e)
    for (unsigned i = 0; i < corners(connect[e]); ++i)
      if (neighbors[e][i] == no_id) edges.push_back(get_local_edge(connect[e], i));
  return edges;
}

/// Calls `visit` once for every edge of the live elements.
template <class Element, class Visit>
void for_each_edge(const std::vector<Element>& connect, const std::vector<Element>& neighbors,
                   std::span<const unsigned> colors, Visit visit) {
  for (unsigned e = 0; e < connect.size(); ++e) {
    if (!is_live_color(colors[e])) continue;
    for (unsigned i = 0; i < corners(connect[e]); ++i)
      if (const unsigned other = neighbors[e][i]; other > e || !is_live_color(colors[other]))
        visit(get_local_edge(connect[e], i));
  }
}

/// The distinct nodes of some elements (or edges), ascending.
template <class Elements>
void sorted_unique_nodes(const Elements& elements, std::vector<unsigned>& nodes) {
  nodes.clear();
  for (const auto& e : elements)
    for (const unsigned node : nodes_of(e)) nodes.push_back(node);
  std::sort(nodes.begin(), nodes.end());
  nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());
}

/// For each node the last element that holds it; a live one if there is any.
template <class Element>
std::vector<unsigned> find_ancestors(const std::vector<Element>& connect, std::span<const unsigned> colors,
                                     std::size_t node_count) {
  std::vector<unsigned> ancestors(node_count, no_id);
  for (const bool live : {false, true}) {
    for (unsigned e = 0; e < connect.size(); ++e)
      if (live ? is_live_color(colors[e]) : colors[e] == outside_color)
        for (const unsigned node : nodes_of(connect[e])) ancestors[node] = e;
  }
  return ancestors;
}

}  // namespace vorn::skerra
