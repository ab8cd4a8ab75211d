// The ten local operations on a mixed mesh, as pure geometry: what each takes away, and what it puts in its place.
#pragma once

#include <optional>

#include "scoring/patterns.h"
#include "store/mesh_core.h"

namespace vorn::skerra {

enum local_op_kind : unsigned {
  // To a single element.
  merge_T3_pair,
  remove_node_3T3,
  remove_node_4T3,
  // To the best pattern of the outline.
  remesh_pentagon,
  remesh_hexagon,
  remove_node_Q4_3T3,
  // To quadrilaterals around a new node.
  insert_node_Q4_4T3,
  collapse_Q4_diagonal,
  split_hexagon_3Q4,
  split_Q4_pair_edge,
};

inline constexpr unsigned local_op_kind_count = 10;

constexpr bool removes_target_node(local_op_kind kind) {
  return kind == remove_node_3T3 || kind == remove_node_4T3 || kind == remove_node_Q4_3T3;
}
constexpr bool makes_single_element(local_op_kind kind) { return kind <= remove_node_4T3; }
constexpr bool inserts_node(local_op_kind kind) { return kind >= insert_node_Q4_4T3; }

/// Two local edges in one number.
struct side_pair {
  unsigned first, second;

  constexpr unsigned packed() const { return 4 * first + second; }
  static constexpr side_pair of(unsigned packed) { return {packed / 4, packed % 4}; }
};

struct local_op_candidate {
  local_op_kind kind;
  unsigned target;         ///< the node that is removed, else the first element
  unsigned local = no_id;  ///< the side or `side_pair` towards the other elements, or the corner that collapses
  unsigned aux = no_id;    ///< the pattern or split that the evaluation chose, or the sides towards two triangles
  unsigned stamp = 0;      ///< the number of operations that had been applied when it was found

  friend constexpr std::strong_ordering operator<=>(const local_op_candidate&, const local_op_candidate&) = default;
};

using patch = static_vector<unsigned, 5>;

/// The ball of a node, if it is closed and has four elements at most; else nothing.
patch small_ball(const mesh_core_q4& mesh, unsigned node);

/// The elements that the operation replaces; nothing if one is missing. For a candidate whose surroundings have
/// changed they may be of any kind.
patch old_elements_of(const mesh_core_q4& mesh, const local_op_candidate& op);

struct old_configuration {
  polygon ring;                        ///< the outline
  static_vector<edge, 6> inner_edges;  ///< those that vanish, as far as they are scored
};

/// None if the outline passes through a node twice.
std::optional<old_configuration> configuration_of(const mesh_core_q4& mesh, const local_op_candidate& op,
                                                  const patch& old);

/// Where an operation that inserts a node puts it.
site new_site_of(const mesh_core_q4& mesh, const local_op_candidate& op, const polygon& ring);

/// The new elements, given the evaluation's choice in `op.aux` and the new node, if any. For an operation that inserts
/// one, the inner edges are its spokes.
struct new_configuration {
  static_vector<mixed_element, 4> elements;
  static_vector<edge, 4> spokes;
};

new_configuration new_elements_of(const local_op_candidate& op, const polygon& ring, unsigned centre = no_id);

}  // namespace vorn::skerra
