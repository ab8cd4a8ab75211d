#include "store/coarse_boundary.h"

#include <set>

#include "store/edge_map.h"
#include "store/loop_corners.h"

namespace vorn::skerra {
namespace {

/// Takes the hard edges apart into chains, two edges at a time. Junctions start chains and may not be skipped.
class chain_halver {
 public:
  chain_halver(std::span<const point> coords, const hard_entity_set& hard)
      : coords_(coords), edges_(hard), unused_(coords.size()) {
    for (const edge_map::entry& e : edges_.all()) count(e, +1);
  }

  std::optional<coarse_boundary> halve() {
    coarse_boundary coarse;
    while (const edge_map::entry* const first = edges_.first()) {
      if (junctions_.empty()) find_junctions();
      const bool from_junction = !junctions_.empty();
      std::vector<unsigned> chain{from_junction ? *junctions_.begin() : first->nodes.from};
      if (!walk(chain)) return std::nullopt;
      if (chain.size() == 1) junctions_.erase(chain[0]);
      if (!from_junction && chain.front() == chain.back()) find_corners(coords_, chain);
      halve_chain(chain, coarse);
    }
    return coarse;
  }

 private:
  struct edge_counts {
    int out = 0, in = 0, two_sided = 0;

    bool is_junction() const {
      const bool on_contour = two_sided == 0 && out == 1 && in == 1;
      const bool on_interface = two_sided == 2 && out + in == 4;
      return out != 0 && !on_contour && !on_interface;
    }
  };

  void count(const edge_map::entry& e, int change) {
    unused_[e.nodes.from].out += change;
    unused_[e.nodes.to].in += change;
    for (const unsigned node : {e.nodes.from, e.nodes.to}) {
      if (e.two_sided) unused_[node].two_sided += change;
      recounted_.push_back(node);
    }
  }

  /// A node can only have become a junction if its counts changed since the last search.
  void find_junctions() {
    for (const unsigned node : recounted_)
      if (unused_[node].is_junction()) junctions_.insert(node);
    recounted_.clear();
  }

  /// The unused edge from `node` to the smallest node other than `behind`.
  edge_map::entry* step_from(unsigned node, unsigned behind) {
    edge_map::entry* best = nullptr;
    for (edge_map::entry& e : edges_.leaving(node))
      if (!e.used && e.nodes.to != behind && (best == nullptr || e.nodes.to < best->nodes.to)) best = &e;
    return best;
  }

  /// Extends the chain as far as it goes. False if it ends on a skipped node or skips a junction.
  bool walk(std::vector<unsigned>& chain) {
    while (edge_map::entry* const first = step_from(chain.back(), no_id)) {
      const auto [start, middle] = first->nodes;
      edge_map::entry* const second = step_from(middle, start);
      if (second == nullptr || junctions_.contains(middle)) return false;
      for (edge_map::entry* e : {first, second}) {
        e->used = true;
        count(*e, -1);
        chain.push_back(e->nodes.to);
      }
      for (const unsigned node : {start, chain.back()})
        if (unused_[node].out + unused_[node].in == 0) junctions_.erase(node);
    }
    return true;
  }

  std::span<const point> coords_;
  edge_map edges_;
  std::vector<edge_counts> unused_;
  std::vector<unsigned> recounted_;
  std::set<unsigned> junctions_;
};

}  // namespace

void halve_chain(std::span<const unsigned> chain, coarse_boundary& coarse) {
  for (std::size_t i = 0; i + 2 < chain.size(); i += 2) {
    coarse.edges.push_back({chain[i], chain[i + 2]});
    coarse.middle_nodes.push_back(chain[i + 1]);
  }
}

std::optional<coarse_boundary> halve_chains(std::span<const point> coords, const hard_entity_set& hard) {
  return chain_halver(coords, hard).halve();
}

}  // namespace vorn::skerra
