// Gets rid of a long edge: a new node on it gets a fan of triangles, which a mixed mesh then pairs where it can.
#pragma once

#include <optional>
#include <vector>

#include "optim/edge_shell.h"
#include "optim/optim_context.h"

namespace vorn::skerra {

struct split_rules {
  double quality_floor;
  double score_floor;  ///< what the blended score times the criteria must exceed
  double exponent;
  bool quads_only = false;
  unsigned extra_positions = 0;  ///< tried on either side of the metric midpoint
};

struct split {
  unsigned node;
  double value;
};

template <class Layout>
class edge_splitter {
 public:
  explicit edge_splitter(optim_context<Layout>& context) : context_(context) {}

  /// The criteria must have the elements of the shell as their reference.
  std::optional<split> split_edge(const edge_shell<Layout>& shell, const split_rules& rules);

 private:
  optim_context<Layout>& context_;
  std::vector<site> positions_;
};

using edge_splitter_t3 = edge_splitter<layout_t3>;
using edge_splitter_q4 = edge_splitter<layout_q4>;

}  // namespace vorn::skerra
