// Gets rid of a short edge: its ends meet in the middle, or failing that, one of them falls onto a neighbour.
#pragma once

#include <optional>
#include <vector>

#include "optim/ball_rebuilder.h"

namespace vorn::skerra {

struct collapse_rules {
  acceptance accept;
  unsigned max_tries;  ///< neighbours that a node is tried on, the nearest first
  bool all_quad = false;
};

struct collapse {
  unsigned vanished;  ///< it keeps its id and position, but no element holds it
  double gain;
};

template <class Layout>
class node_remover {
 public:
  explicit node_remover(optim_context<Layout>& context) : context_(context), mesh_(context.mesh), rebuilder_(context) {}

  /// `ends` are two corners of the element `start`, and `edge_term` says how good their distance is.
  std::optional<collapse> collapse_edge(edge ends, double edge_term, unsigned start, const collapse_rules& rules);

  /// Removes an inner node by the first collapse that leaves no flat element, however poor the result.
  bool remove_node_with_ball(unsigned node);

 private:
  using star = node_star<Layout>;

  std::optional<collapse> collapse_scored(double edge_term, const collapse_rules& rules);
  std::optional<collapse> remove_node(const star& from, const collapse_rules& rules);
  double least_spoke_term(const star& from, unsigned except, const acceptance& accept) const;

  optim_context<Layout>& context_;
  mesh_core<Layout>& mesh_;
  ball_rebuilder<Layout> rebuilder_;
  star first_, second_;
  std::vector<unsigned> trimmed_ball_;  // the elements at the second node that do not hold the first
  std::vector<double> trimmed_qualities_;
  std::vector<std::pair<double, unsigned>> targets_;
};

using node_remover_t3 = node_remover<layout_t3>;
using node_remover_q4 = node_remover<layout_q4>;
using node_remover_recovery = node_remover_t3;

}  // namespace vorn::skerra
