// Applies local operations to a mixed mesh, the one with the largest gain first, until none is worth it.
#pragma once

#include <array>
#include <bitset>

#include "kernel/arrays/best_first_queue.h"
#include "kernel/report/message_handler.h"
#include "local_ops/local_op.h"
#include "scoring/fixed_masks.h"

namespace vorn::skerra {

struct local_op_rules {
  using kind_set = std::bitset<local_op_kind_count>;

  kind_set enabled;
  acceptance accept;
  bool all_quad = false;            ///< a hexagon may only become two quadrilaterals
  unsigned node_budget = UINT_MAX;  ///< how many more nodes the mesh may end with; `UINT_MAX` for any number

  /// The kinds that need no more than what is allowed.
  static kind_set kinds_within(bool insertion, bool removal, bool recombination);

  /// Pairs of triangles are merged, and nothing else.
  static local_op_rules for_combination(double shape_weight) {
    return {.enabled = kind_set().set(merge_T3_pair),
            .accept = {.quality_factor = negligible, .gain_threshold = 1.01, .exponent = shape_weight}};
  }
};

struct local_op_totals {
  double best_gain = 0;
  std::array<unsigned, local_op_kind_count> counts{};
};

class local_remesher_q4 {
 public:
  local_remesher_q4(mesh_core_q4& mesh, criteria_q4& scoring, const fixed_masks& fixed, const local_op_rules& rules)
      : mesh_(mesh), scoring_(scoring), fixed_(fixed), rules_(rules), stamps_(mesh.element_count()) {}

  /// An interruption ends it between two operations.
  local_op_totals run(const message_handler& handler);

  /// The new score over the old one; 0 if the operation is not admissible. Notes in `op` what it chose.
  double evaluate(local_op_candidate& op);

  /// Returns the new elements, or nothing, with the mesh untouched, if the candidate is out of date.
  std::span<const unsigned> apply(const local_op_candidate& op);

  /// What is left of that of the rules.
  unsigned node_budget() const { return rules_.node_budget; }

 private:
  /// The fate of an element whose quality is exactly the floor.
  enum class at_floor { accepted, refused };

  /// Which of the sides that are not hard have a triangle beyond them and which a quadrilateral, and how many of each.
  struct edge_classes {
    std::array<bool, 4> to_triangle{}, to_quad{};
    unsigned triangles = 0, quads = 0;
  };

  bool is_enabled(std::initializer_list<local_op_kind> kinds) const;
  bool is_free(unsigned node) const { return !mesh_.is_hard_node(node) && !fixed_.holds_node(node); }
  edge_classes classify_element_edges(unsigned e) const;
  element_counts count_ball(unsigned node) const;

  void gather_candidates(unsigned e);
  void gather_triangle_candidates(unsigned e);
  void gather_quad_candidates(unsigned e);
  void gather_at_quad_sides(unsigned e, const edge_classes& classes);
  void gather_at_quad_corners(unsigned e, const edge_classes& classes);
  void gather_around(std::span<const unsigned> changed);
  void offer(local_op_candidate op);

  double value_of(local_op_candidate& op, const polygon& ring, double floor);
  double value_of(const new_configuration& fresh, double floor, at_floor tie);
  static_vector<mixed_element, 5> nodes_of_patch(const patch& ids) const;

  mesh_core_q4& mesh_;
  criteria_q4& scoring_;
  const fixed_masks& fixed_;
  local_op_rules rules_;

  best_first_queue<local_op_candidate> queue_;
  std::vector<unsigned> stamps_;  // by element id: counter_ at its last change
  unsigned counter_ = 0;
  edge_set tried_;  // {kind, quadrilateral} of the polygon re-meshings since the last operation of another kind
};

/// With `local_op_rules::for_combination` and `criteria_combine`.
using quad_combiner_q4 = local_remesher_q4;

}  // namespace vorn::skerra
