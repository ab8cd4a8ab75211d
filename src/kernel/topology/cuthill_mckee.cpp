/*
 * Numbers the connected nodes of a graph so that neighbours get close numbers, one component after
 * another. Repeated breadth-first searches first look for a start node at the rim of the
 * component, and a greedy search then numbers outward from it. The growing result is itself the
 * queue of that second search. Nodes without neighbours get no place in the result.
 */
#include "kernel/topology/cuthill_mckee.h"

#include <algorithm>

#include "kernel/arrays/array_routines.h"
#include "kernel/arrays/tag_array.h"

namespace vorn::skerra {
namespace {

class cuthill_mckee_state {
 public:
  explicit cuthill_mckee_state(const csr_graph& graph)
      : graph_(graph), numbered_(graph.size()), numbered_neighbors_(graph.size()) {}

  std::vector<unsigned> number_all() {
    std::vector<unsigned> seeds = identity_map(graph_.size());
    std::erase_if(seeds, [&](unsigned node) { return degree(node) == 0; });
    std::ranges::sort(seeds, {}, [&](unsigned node) { return std::pair(degree(node), node); });
    // A component is numbered whole, so its later seeds are skipped.
    for (const unsigned seed : seeds)
      if (!numbered_[seed]) cuthill_mckee_component(pseudo_peripheral_node(seed));
    return std::move(order_);
  }

 private:
  struct reached {
    unsigned node, level;
  };

  unsigned degree(unsigned node) const { return static_cast<unsigned>(graph_[node].size()); }

  // `farthest` carries over from search to search and changes only for a greater depth or, at
  // equal depth, a smaller degree, so the loop must end. On the path 0-1-2-3, seed 0 finds 3 at
  // depth 3; from there 0 is as deep but has no smaller degree, so 3 is returned.
  unsigned pseudo_peripheral_node(unsigned seed) {
    reached farthest{seed, 0};
    for (unsigned start = no_id; start != farthest.node;) {
      start = farthest.node;
      peripheral_bfs(start, farthest);
    }
    return farthest.node;
  }

  /// Replaces `farthest` by a node that lies deeper, or as deep with a smaller degree.
  void peripheral_bfs(unsigned start, reached& farthest) {
    visited_.advance(graph_.size());
    visited_.mark(start);
    queue_.assign(1, {start, 0});
    for (std::size_t head = 0; head < queue_.size(); ++head) {
      const auto first_new = static_cast<std::ptrdiff_t>(queue_.size());
      const unsigned level = queue_[head].level + 1;
      for (const unsigned next : graph_[queue_[head].node]) {
        if (!visited_.mark(next)) continue;
        queue_.push_back({next, level});
        if (level > farthest.level || (level == farthest.level && degree(next) < degree(farthest.node)))
          farthest = {next, level};
      }
      // The nodes just queued all lie behind `head`, so turning them round changes the order among
      // equals but no depth.
      if (level >= farthest.level) std::reverse(queue_.begin() + first_new, queue_.end());
    }
  }

  /// The order itself is the queue of this search.
  void cuthill_mckee_component(unsigned start) {
    std::size_t head = order_.size();
    number_node(start);
    // One node is chosen at a time because each numbering changes the remaining degrees of the
    // others.
    while (head < order_.size()) {
      if (const unsigned next = best_neighbor(order_[head]); next != no_id)
        number_node(next);
      else
        ++head;
    }
  }

  /// The least remaining degree wins, then the most numbered neighbours, then the first.
  unsigned best_neighbor(unsigned node) const {
    // Subtracting from `no_id` makes the larger count sort first: degree 5 with 3 numbered
    // neighbours beats degree 3 with 1, as both have 2 left.
    const auto rank = [&](unsigned n) {
      return std::pair(degree(n) - numbered_neighbors_[n], no_id - numbered_neighbors_[n]);
    };
    unsigned best = no_id;
    for (const unsigned next : graph_[node])
      if (!numbered_[next] && (best == no_id || rank(next) < rank(best))) best = next;
    return best;
  }

  void number_node(unsigned node) {
    order_.push_back(node);
    numbered_[node] = true;
    for (const unsigned next : graph_[node]) ++numbered_neighbors_[next];
  }

  const csr_graph& graph_;
  std::vector<unsigned> order_;
  std::vector<bool> numbered_;
  std::vector<unsigned> numbered_neighbors_;
  tag_array visited_;
  std::vector<reached> queue_;
};

}  // namespace

std::vector<unsigned> cuthill_mckee(const csr_graph& graph) { return cuthill_mckee_state(graph).number_all(); }

}  // namespace vorn::skerra
