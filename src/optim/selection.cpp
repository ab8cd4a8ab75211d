/*
 * Ranks elements by quality and derives from the worst of them the edges or nodes to work on.
 * select_worst_elements is the base of the other two selections, so calling either one overwrites
 * its list as well. The working arrays are members and are refilled by each call that uses them.
 */
#include "optim/selection.h"

#include <algorithm>

namespace vorn::skerra {

template <class Layout>
std::span<const unsigned> selector<Layout>::select_worst_elements(const worst_elements& wanted) {
  // This runs twice, to count and then to place, and must accept the same elements both times.
  const auto for_each_eligible = [&](auto visit) {
    for (unsigned e = 0; e < mesh_.element_count(); ++e) {
      if (wanted.kinds != element_kinds::all && (wanted.kinds == element_kinds::quads) != is_quad(mesh_.connect[e]))
        continue;
      if (mesh_.qualities[e] <= wanted.threshold && mesh_.colors[e] != dead_color && !fixed_.holds_element(e)) visit(e);
    }
  };
  // A bucket sort, in which the buckets beyond the wanted count are only counted.
  constexpr unsigned elements_per_bucket = 8, most_buckets = 4096;
  // 100 elements get 13 buckets, and the limit of 4096 is reached at 32760.
  const std::size_t buckets = std::min(mesh_.element_count() / elements_per_bucket + 1, most_buckets);
  const auto bucket_of = [&](unsigned e) {
    // Negative qualities fall into bucket 0. Qualities must not exceed 1, or the index would run
    // past the last bucket.
    return static_cast<unsigned>(std::max(mesh_.qualities[e], 0.0) * static_cast<double>(buckets - 1));
  };
  places_.assign(buckets + 1, 0);
  for_each_eligible([&](unsigned e) { ++places_[bucket_of(e) + 1]; });
  std::size_t needed = 0;
  // Counts sit one place up, so the running sum gives where each bucket starts. With counts of 3,
  // 4 and 5 and 6 wanted, it stops after two buckets, with 7 elements to rank.
  for (; needed < buckets && places_[needed] < wanted.count; ++needed) places_[needed + 1] += places_[needed];
  ranking_.resize(places_[needed]);
  if (!ranking_.empty()) {
    for_each_eligible([&](unsigned e) {
      if (bucket_of(e) < needed) ranking_[places_[bucket_of(e)]++] = {mesh_.qualities[e], e};
    });
  }
  // Filling has moved each start to the end of its bucket, so bucket b now begins at places_[b -
  // 1].
  for (std::size_t b = 0; b < needed; ++b)
    std::sort(ranking_.begin() + (b == 0 ? 0 : places_[b - 1]), ranking_.begin() + places_[b]);

  elements_.resize(std::min(wanted.count, ranking_.size()));
  for (std::size_t k = 0; k < elements_.size(); ++k) elements_[k] = ranking_[k].second;
  return elements_;
}

template <class Layout>
std::span<const edge_ref> selector<Layout>::select_candidate_edges(const worst_elements& wanted, edge_choice choice) {
  edges_.clear();
  listed_sides_.assign(mesh_.element_count(), 0);
  const std::span<const unsigned> worst = select_worst_elements(wanted);
  for (std::size_t k = 0; k < worst.size(); ++k) {
    mesh_.look_ahead([&](unsigned n) { return k + n < worst.size() ? worst[k + n] : no_id; });
    list_edges_of(worst[k], choice);
  }
  return edges_;
}

template <class Layout>
void selector<Layout>::list_edges_of(unsigned e, edge_choice choice) {
  const auto& nodes = mesh_.connect[e];
  const bool longest_only = choice == edge_choice::longest_side;
  static_vector<std::pair<double, unsigned>, 6> keyed;
  const unsigned diagonals = is_quad(nodes) && !longest_only ? 2 : 0;
  for (unsigned local = 0; local < corners(nodes) + diagonals; ++local) {
    const edge ends = local_edge_or_diagonal(nodes, local);
    if ((listed_sides_[e] >> local & 1) != 0 || mesh_.hard_entities.has_edge(ends)) continue;
    // A unit square's diagonal of about 1.41 is scaled to 1, which makes it comparable with the
    // sides.
    const double length = mesh_.metric_edge_length(ends) * (is_diagonal({e, local}) ? sqrt_half : 1);
    keyed.push_back({longest_only ? -length : length_term(length), local});
    // Kept sorted as it grows: for so few, that beats a call of std::sort.
    for (auto* added = keyed.end() - 1; added != keyed.begin() && *added < added[-1]; --added)
      std::swap(*added, added[-1]);
  }
  for (const auto& [key, local] : keyed) {
    const edge_ref side{e, local};
    edges_.push_back(side);
    // The mark keeps the neighbour from listing the same edge again. When only longest sides are
    // wanted, the neighbour then offers its longest remaining one.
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
  for (const unsigned e : select_worst_elements(wanted)) {
    for (const unsigned node : nodes_of(mesh_.connect[e])) {
      if (gather_mask_[node] || fixed_.holds_node(node)) continue;
      gather_mask_[node] = true;
      nodes_.push_back(node);
    }
  }
  return nodes_;
}

// The member definitions are visible only here, so any further layout needs its own line.
template class selector<layout_t3>;
template class selector<layout_q4>;

}  // namespace vorn::skerra
