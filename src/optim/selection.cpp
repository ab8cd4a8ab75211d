#include "optim/selection.h"

#include <algorithm>

namespace vorn::skerra {

template <class Layout>
std::span<const unsigned> selector<Layout>::select_worst_elements(const worst_elements& wanted) {
  ranking_.clear();
  for (unsigned e = 0; e < mesh_.element_count(); ++e) {
    if (!(mesh_.qualities[e] <= wanted.threshold) || mesh_.colors[e] == dead_color || fixed_.holds_element(e)) continue;
    if (wanted.kinds == element_kinds::all || (wanted.kinds == element_kinds::quads) == is_quad(mesh_.connect[e]))
      ranking_.emplace_back(mesh_.qualities[e], e);
  }
  const auto last = ranking_.begin() + static_cast<std::ptrdiff_t>(std::min(wanted.count, ranking_.size()));
  std::nth_element(ranking_.begin(), last, ranking_.end());
  std::sort(ranking_.begin(), last);
  elements_.clear();
  for (auto ranked = ranking_.begin(); ranked != last; ++ranked) elements_.push_back(ranked->second);
  return elements_;
}

template <class Layout>
std::span<const edge_ref> selector<Layout>::select_candidate_edges(const worst_elements& wanted, edge_choice choice) {
  edges_.clear();
  listed_sides_.assign(mesh_.element_count(), 0);
  for (const unsigned e : select_worst_elements(wanted)) list_edges_of(e, choice);
  return edges_;
}

template <class Layout>
void selector<Layout>::list_edges_of(unsigned e, edge_choice choice) {
  const auto& nodes = mesh_.connect[e];
  const bool longest_only = choice == edge_choice::longest_side;
  static_vector<std::pair<double, unsigned>, 6> keyed;
  for (unsigned local = 0; local < (is_quad(nodes) && !longest_only ? 6 : corners(nodes)); ++local) {
    const edge ends = local_edge_or_diagonal(nodes, local);
    if ((listed_sides_[e] >> local & 1) != 0 || mesh_.hard_entities.has_edge(ends)) continue;
    const double length = mesh_.metric_edge_length(ends) * (is_diagonal({e, local}) ? sqrt_half : 1);
    keyed.push_back({longest_only ? -length : length_term(length), local});
    for (auto* added = keyed.end() - 1; added != keyed.begin() && *added < added[-1]; --added)
      std::swap(*added, added[-1]);
  }
  for (const auto& [key, local] : keyed) {
    const edge_ref side{e, local};
    edges_.push_back(side);
    if (!is_diagonal(side) && mesh_.across(side) != no_id) {
      const edge_ref other = mesh_.twin(side);
      listed_sides_[other.element] |= static_cast<std::uint8_t>(1U << other.local);
    }
    if (longest_only) break;
  }
}

template <class Layout>
std::span<const unsigned> selector<Layout>::distinct_nodes(const worst_elements& wanted) {
  nodes_.clear();
  gather_mask_.assign(mesh_.node_count(), false);
  for (const unsigned e : select_worst_elements(wanted))
    for (const unsigned node : nodes_of(mesh_.connect[e])) {
      if (gather_mask_[node] || fixed_.holds_node(node)) continue;
      gather_mask_[node] = true;
      nodes_.push_back(node);
    }
  return nodes_;
}

template class selector<layout_t3>;
template class selector<layout_q4>;

}  // namespace vorn::skerra
