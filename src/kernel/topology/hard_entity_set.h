// The nodes and edges that a mesh must keep.
#pragma once

#include <span>
#include <vector>

#include "kernel/topology/edge_hash_table.h"

namespace vorn::skerra {

class hard_entity_set {
 public:
  /// Whether an edge that comes again the other way round is noted in `two_sided_edges`.
  enum class sides { ignored, recorded };

  void init(std::span<const unsigned> nodes, std::span<const edge> hard_edges, sides both) {
    *this = {};
    for (const unsigned node : nodes) add_node(node);
    add_edges(hard_edges, both);
  }

  void add_node(unsigned node) {
    if (node >= node_flags_.size()) node_flags_.resize(std::size_t{node} + 1);
    if (!node_flags_[node]) ++node_count_;
    node_flags_[node] = true;
  }

  /// An edge from a node to itself only makes that node hard.
  void add_edges(std::span<const edge> hard_edges, sides both) {
    for (const edge e : hard_edges) {
      add_node(e.from);
      add_node(e.to);
      if (e.from == e.to) continue;
      const edge stored = edges_.insert(e).first.nodes;
      if (both == sides::recorded && stored != e) two_sided_edges_.insert(e);
    }
  }

  /// Their nodes stay hard.
  void clear_edges() {
    edges_.clear();
    two_sided_edges_.clear();
  }

  bool has_node(unsigned node) const { return node < node_flags_.size() && node_flags_[node]; }
  bool has_edge(edge e) const { return has_node(e.from) && has_node(e.to) && edges_.contains(e); }

  unsigned node_count() const { return node_count_; }
  const edge_set& edges() const { return edges_; }
  const edge_set& two_sided_edges() const { return two_sided_edges_; }

  /// Ascending.
  std::vector<unsigned> nodes() const {
    std::vector<unsigned> list;
    list.reserve(node_count_);
    for (unsigned node = 0; node < node_flags_.size(); ++node)
      if (node_flags_[node]) list.push_back(node);
    return list;
  }

 private:
  std::vector<bool> node_flags_;
  unsigned node_count_ = 0;
  edge_set edges_;
  edge_set two_sided_edges_;
};

}  // namespace vorn::skerra
