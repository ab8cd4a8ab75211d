/*
 * Thins out a list of proposed points by putting centroids in the place of crowds. Each proposal
 * not yet absorbed lists its close neighbours, then takes them in one by one, nearest first, as
 * long as the total weight grows. The members of a tight cluster are absorbed and start none of
 * their own. The merging step reads the neighbour list of the same proposal, so the list must be
 * made just before it.
 */
#include "triangle/candidate_clusters.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

namespace vorn::skerra {
namespace {

constexpr double cluster_reach = sqrt_half;

}  // namespace

void candidate_clusters::cluster_candidates(std::vector<field_site>& candidates, mersenne_twister& random) {
  constexpr double tight_weight = 0.85;  // per member; those of a looser cluster may join others too
  std::swap(proposals_, candidates);
  candidates.clear();
  absorbed_.assign(proposals_.size(), false);
  ids_.resize(proposals_.size());
  std::iota(ids_.begin(), ids_.end(), 0U);
  random.shuffle(ids_);
  tree_.assign(ids_, [&](unsigned i) { return proposals_[i].position; });

  for (unsigned i = 0; i < proposals_.size(); ++i) {
    if (absorbed_[i]) continue;
    list_close_candidates(i);
    cluster best{proposals_[i], 1};
    std::size_t partners = 0;
    // A cluster is always an unbroken run from the front of the list, so an absorbed neighbour
    // ends the growth even if free ones lie behind it.
    for (; partners < close_.size() && !absorbed_[close_[partners].second]; ++partners) {
      const auto larger = cluster_merge_weight(i, partners + 1);
      if (!larger || larger->weight <= best.weight) break;
      best = *larger;
    }
    // Three members, for instance, need a weight above 2.55 to be absorbed. A looser cluster still
    // yields its centroid, but its members stay free. Without partners the proposal itself is
    // passed on.
    if (partners > 0 && best.weight > tight_weight * static_cast<double>(partners + 1)) {
      absorbed_[i] = true;
      for (std::size_t k = 0; k < partners; ++k) absorbed_[close_[k].second] = true;
    }
    candidates.push_back(best.centroid);
  }
}

void candidate_clusters::list_close_candidates(unsigned i) {
  const site& own = proposals_[i];
  ids_.clear();
  tree_.find_in_box(box::around(own.position, metric_box_half_widths(own.tensor)), ids_);
  close_.clear();
  for (const unsigned j : ids_) {
    if (j == i || proposals_[j].tensor == metric{}) continue;
    if (const double distance = metric_edge_length(own, proposals_[j]); distance < cluster_reach)
      close_.emplace_back(distance, j);
  }
  std::sort(close_.begin(), close_.end());
}

/// Candidate `i` with so many of its closest. None if one of them is too far from their centroid.
std::optional<candidate_clusters::cluster> candidate_clusters::cluster_merge_weight(unsigned i, std::size_t partners) {
  constexpr double weight_at_reach = 0.5;  // which this radius gives to a member at `cluster_reach`
  constexpr double squared_radius = std::numbers::ln2 * cluster_reach * cluster_reach;
  const auto member = [&](std::size_t k) -> const field_site& { return proposals_[k == 0 ? i : close_[k - 1].second]; };
  point sum;
  for (std::size_t k = 0; k <= partners; ++k) sum += member(k).position;
  // The position is the plain mean of the members, but the metric is looked up in the field there
  // and not averaged.
  const auto centroid = field_.find_metric(sum / static_cast<double>(partners + 1), proposals_[i].element);
  if (!centroid) return std::nullopt;

  cluster merged{*centroid, 0};
  for (std::size_t k = 0; k <= partners; ++k) {
    const auto distance = field_.trace_path(*centroid, member(k));
    // A member that no path reaches weighs 0, and so rejects the whole cluster.
    const double weight = distance ? std::exp(-*distance * *distance / squared_radius) : 0;
    if (!(weight > weight_at_reach)) return std::nullopt;
    merged.weight += weight;
  }
  return merged;
}

}  // namespace vorn::skerra
