// Picks the part of the mesh that a pass works on: the worst elements, and their edges or nodes.
#pragma once

#include <cstdint>
#include <vector>

#include "optim/edge_shell.h"
#include "optim/optim_context.h"

namespace vorn::skerra {

enum class element_kinds { all, triangles, quads };

struct worst_elements {
  std::size_t count;     ///< at most
  double threshold = 1;  ///< of this quality or less
  element_kinds kinds = element_kinds::all;
};

enum class edge_choice {
  most_distorted_first,  ///< all sides and diagonals, the one farthest from its wanted length first
  longest_side,
};

/// Each list is valid until the next call.
template <class Layout>
class selector {
 public:
  explicit selector(const optim_context<Layout>& context) : mesh_(context.mesh), fixed_(context.fixed) {}

  /// By quality, then by id. Fixed elements are left out.
  std::span<const unsigned> select_worst_elements(const worst_elements& wanted);

  /// Element by element, each edge once, and no hard edge.
  std::span<const edge_ref> select_candidate_edges(const worst_elements& wanted, edge_choice choice);

  /// The free nodes of the worst elements, in the order in which they are met.
  std::span<const unsigned> distinct_nodes(const worst_elements& wanted);

 private:
  void list_edges_of(unsigned e, edge_choice choice);

  const mesh_core<Layout>& mesh_;
  const fixed_masks& fixed_;
  std::vector<std::pair<double, unsigned>> ranking_;
  std::vector<unsigned> places_;  // where each bucket of the ranking goes on
  std::vector<unsigned> elements_, nodes_;
  std::vector<edge_ref> edges_;
  std::vector<std::uint8_t> listed_sides_;  // by element id, a bit for each side
  std::vector<bool> gather_mask_;
};

}  // namespace vorn::skerra
