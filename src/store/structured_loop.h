// What the hard edges look like as a whole: one loop or several, four-sided or not, and their every other node.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "kernel/topology/hard_entity_set.h"
#include "platform/fennix2d.h"
#include "store/coarse_boundary.h"

namespace vorn::skerra {

class structured_loop {
 public:
  structured_loop(std::span<const point> coords, const hard_entity_set& hard_entities);

  /// The loop, if the hard entities are one loop with four corners whose opposite sides match.
  std::optional<fennix2d::four_sided_loop> four_corners() const;

  /// None if some chain of hard edges, from junction to junction or once round, has an odd number of them.
  std::optional<coarse_boundary> halve_boundary(std::span<const point> coords) const;

 private:
  const hard_entity_set& hard_entities_;
  std::vector<unsigned> loop_;  // empty unless the edges are a single loop
  unsigned side_count_ = 0;     // 0 unless it is four-sided
};

using structured_loop_t3 = structured_loop;
using structured_loop_q4 = structured_loop;

}  // namespace vorn::skerra
