#include "store/structured_loop.h"

#include <utility>

#include "store/edge_map.h"
#include "store/loop_corners.h"

namespace vorn::skerra {
namespace {

/// The closed loop that uses up all edges, or nothing. An edge back to where the walk came from does not count.
std::vector<unsigned> chain_loop(edge_map edges) {
  edge_map::entry* const first = edges.first();
  if (first == nullptr) return {};
  first->used = true;
  std::vector<unsigned> loop{first->nodes.from, first->nodes.to};
  for (;;) {
    unsigned ways_on = 0, next = no_id;
    for (edge_map::entry& e : edges.leaving(loop.back())) {
      if (std::exchange(e.used, true) || e.nodes.to == loop[loop.size() - 2]) continue;
      ++ways_on;
      next = e.nodes.to;
    }
    if (ways_on > 1) return {};
    if (ways_on == 0) break;
    loop.push_back(next);
  }
  return edges.first() == nullptr && loop.front() == loop.back() ? loop : std::vector<unsigned>{};
}

}  // namespace

structured_loop::structured_loop(std::span<const point> coords, const hard_entity_set& hard_entities)
    : hard_entities_(hard_entities),
      loop_(chain_loop(edge_map(hard_entities))),
      side_count_(find_corners(coords, loop_)) {
  if (side_count_ != 0 && crosses_itself(coords, loop_)) side_count_ = 0;
}

std::optional<fennix2d::four_sided_loop> structured_loop::four_corners() const {
  // A grid has no place for a hard node beside the loop, nor for one that the loop visits twice.
  if (side_count_ == 0 || hard_entities_.node_count() != loop_.size() - 1) return std::nullopt;
  return fennix2d::four_sided_loop{loop_, side_count_};
}

std::optional<coarse_boundary> structured_loop::halve_boundary(std::span<const point> coords) const {
  const std::size_t edge_count = hard_entities_.edges().size() + hard_entities_.two_sided_edges().size();
  if (edge_count == 0 || edge_count % 2 != 0) return std::nullopt;
  if (loop_.empty()) return halve_chains(coords, hard_entities_);
  if (loop_.size() % 2 == 0) return std::nullopt;  // an odd loop with edges given both ways
  coarse_boundary coarse;
  halve_chain(loop_, coarse);
  return coarse;
}

}  // namespace vorn::skerra
