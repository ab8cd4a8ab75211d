// The hard edges that are still to be walked, by their first node.
#pragma once

#include <algorithm>
#include <span>
#include <vector>

#include "kernel/topology/hard_entity_set.h"

namespace vorn::skerra {

class edge_map {
 public:
  struct entry {
    edge nodes;
    bool two_sided = false, used = false;
  };

  explicit edge_map(const hard_entity_set& hard) {
    for (const auto& e : hard.edges()) entries_.push_back({e.nodes});
    for (const auto& e : hard.two_sided_edges()) entries_.push_back({.nodes = e.nodes, .two_sided = true});
    std::ranges::stable_sort(entries_, {}, start_of);
  }

  std::span<entry> all() { return entries_; }

  /// The used ones among them too.
  std::span<entry> leaving(unsigned node) {
    return {std::ranges::lower_bound(entries_, node, {}, start_of),
            std::ranges::upper_bound(entries_, node, {}, start_of)};
  }

  /// The first unused edge of the smallest node; null when all are used.
  entry* first() {
    while (first_ < entries_.size() && entries_[first_].used) ++first_;
    return first_ < entries_.size() ? &entries_[first_] : nullptr;
  }

 private:
  static unsigned start_of(const entry& e) { return e.nodes.from; }

  std::vector<entry> entries_;
  std::size_t first_ = 0;
};

}  // namespace vorn::skerra
