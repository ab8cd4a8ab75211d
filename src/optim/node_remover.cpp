/*
 * Takes a node out of the mesh by collapsing it onto another and meshing its surroundings anew.
 * For a short edge, the stars of both free ends are collected first, then the collapse to the
 * midpoint is tried, then each end on its own. The rebuilder proposes elements, which are weighed
 * against the old quality and lengths, and only an accepted proposal reaches the store. The
 * criteria need the star about to vanish as their reference before any of this is scored.
 */
#include "optim/node_remover.h"

#include <algorithm>

#include "kernel/metric/interpolation.h"

namespace vorn::skerra {

// A fixed end is never removed, and with one fixed end the midpoint is not tried. A failed attempt
// leaves the elements as they were, so the second star is still valid when its turn comes.
template <class Layout>
std::optional<collapse> node_remover<Layout>::collapse_edge(edge ends, double edge_term, unsigned start,
                                                            const collapse_rules& rules) {
  const bool first_free = !context_.fixed.holds_node(ends.from) && first_.collect(mesh_, ends.from, start);
  const bool second_free = !context_.fixed.holds_node(ends.to) && second_.collect(mesh_, ends.to, start);
  std::optional<collapse> done;
  if (first_free) {
    context_.scoring.set_reference(first_.elements);
    if (second_free) done = collapse_scored(edge_term, rules);
    if (!done) done = remove_node(first_, rules);
  }
  if (second_free && !done) {
    // The reference was that of the first star, if that one was free, and must now match the
    // elements that this removal would replace.
    context_.scoring.set_reference(second_.elements);
    done = remove_node(second_, rules);
  }
  return done;
}

// The caller's node must have an ancestor in the mesh from which its ball can be collected. With
// no limit on the tries, each neighbour gets its turn before the answer is false.
template <class Layout>
bool node_remover<Layout>::remove_node_with_ball(unsigned node) {
  if (!first_.collect(mesh_, node, mesh_.ancestors[node])) return false;
  context_.scoring.set_reference(first_.elements);
  constexpr acceptance not_flat{.quality_factor = 0, .gain_threshold = negligible, .exponent = 1};
  return remove_node(first_, {.accept = not_flat, .max_tries = UINT_MAX}).has_value();
}

template <class Layout>
double node_remover<Layout>::least_spoke_term(const star& from, unsigned except, const acceptance& accept) const {
  double least = 1;
  // Where lengths carry no weight the term stays 1, and no metric length is computed. The excepted
  // node is the other end of the collapsing edge, whose term the callers bring in themselves.
  if (accept.weighs_lengths())
    for (const unsigned node : from.ring)
      if (node != except) least = std::min(least, length_term(mesh_.metric_edge_length({from.node, node})));
  return least;
}

/// The second node goes to the metric midpoint, and the first falls onto it there.
template <class Layout>
std::optional<collapse> node_remover<Layout>::collapse_scored(double edge_term, const collapse_rules& rules) {
  const acceptance& accept = rules.accept;
  const unsigned leaving = first_.node, staying = second_.node;
  const auto midpoint = metric_point_on_edge(mesh_.site_of(leaving), mesh_.site_of(staying), 0.5);
  if (!midpoint) return std::nullopt;
  trimmed_ball_ = second_.ball;
  // Elements that hold both nodes are already in the first ball. Without them the two lists cover
  // every affected element once.
  std::erase_if(trimmed_ball_, [&](unsigned e) { return holds(mesh_.connect[e], leaving); });
  const double old_quality = std::min(mesh_.min_stored_quality(first_.ball), mesh_.min_stored_quality(trimmed_ball_));
  const double floor = accept.quality_floor(old_quality);
  const double old_length =
      std::min({edge_term, least_spoke_term(first_, staying, accept), least_spoke_term(second_, leaving, accept)});

  trial_move move(mesh_);
  move.enlist(staying);
  // The qualities, the rebuilt elements and the spoke lengths below are all measured with the node
  // at its new site, while the old values had to be taken before this line.
  mesh_.place(staying, with_field_metric(context_.field, *midpoint));
  double quality = 1;
  trimmed_qualities_.clear();
  for (const unsigned e : trimmed_ball_) {
    quality = std::min(quality, trimmed_qualities_.emplace_back(mesh_.element_quality(mesh_.connect[e])));
    if (!(quality > floor)) return std::nullopt;
  }
  const auto* const rebuilt = rebuilder_.evaluate_collapse(first_, staying, {floor, accept.exponent, rules.all_quad});
  if (rebuilt == nullptr) return std::nullopt;
  quality = std::min(quality, std::ranges::min(rebuilt->qualities));
  if (!(quality > floor)) return std::nullopt;

  const double length = std::min(rebuilt->length, least_spoke_term(second_, leaving, accept));
  const double gain =
      accept.score(quality, length) / accept.score(old_quality, old_length) * context_.scoring.score(rebuilt->elements);
  if (!(gain > accept.gain_threshold)) return std::nullopt;
  if (!context_.replace(first_.ball, first_.elements, rebuilt->elements, rebuilt->qualities)) return std::nullopt;
  move.keep();
  // These elements keep their ids and corners, but one corner has moved, so their stored qualities
  // must follow.
  mesh_.scatter_qualities(trimmed_ball_, trimmed_qualities_);
  return collapse{leaving, gain};
}

template <class Layout>
std::optional<collapse> node_remover<Layout>::remove_node(const star& from, const collapse_rules& rules) {
  const acceptance& accept = rules.accept;
  const bool by_metric = accept.weighs_lengths() || Layout::rows == 4;
  targets_.clear();
  for (const unsigned node : from.ring) {
    const double length = by_metric ? mesh_.metric_edge_length({from.node, node}) : 0;
    // A length of zero or without bound cannot rank the neighbours, so the plain distance takes
    // its place.
    const bool measured = 0 < length && length < DBL_MAX;
    targets_.emplace_back(measured ? length : norm(mesh_.coords[node] - mesh_.coords[from.node]), node);
  }
  std::sort(targets_.begin(), targets_.end());
  // A ring of 6 with 3 tries keeps the three nearest; with a limit above 6 the whole ring stays.
  targets_.resize(std::min<std::size_t>(rules.max_tries, targets_.size()));

  const double old_quality = mesh_.min_stored_quality(from.ball);
  const rebuild_rules rebuild{accept.quality_floor(old_quality), accept.exponent, rules.all_quad};
  for (const auto& [length, target] : targets_) {
    const auto* const rebuilt = rebuilder_.evaluate_collapse(from, target, rebuild);
    if (rebuilt == nullptr) continue;
    const double old_length = std::min(length_term(length), least_spoke_term(from, target, accept));
    const double gain = rebuilt->value / accept.score(old_quality, old_length);
    // The store is asked only once the gain suffices, and if it refuses, the next target is tried.
    // The first target to pass is taken, even if a farther one would gain more.
    if (gain > accept.gain_threshold &&
        context_.replace(from.ball, from.elements, rebuilt->elements, rebuilt->qualities))
      return collapse{from.node, gain};
  }
  return std::nullopt;
}

template class node_remover<layout_t3>;
template class node_remover<layout_q4>;

}  // namespace vorn::skerra
