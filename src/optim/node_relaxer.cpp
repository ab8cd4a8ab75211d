/*
 * Shifts the free corners of one element in step with each other, each along its own pull, and
 * scores all elements around them as one set. Balls and pulls are gathered first, then every trial
 * places all corners before the scorer looks at the mesh. Either the whole set of best sites is
 * kept or the call reports no gain.
 */
#include "optim/node_relaxer.h"

#include <cmath>

#include "kernel/arrays/array_routines.h"

namespace vorn::skerra {

double node_relaxer_q4::relax(unsigned e, const power_table& shape_power) {
  gather_ball(e, shape_power);
  if (union_ball_.empty()) return 1;
  scorer_.start(union_ball_, ring_edges_, shape_power);

  trial_move move(mesh_);
  for (const slot& s : slots_) move.enlist(s.node);
  relax_node();
  // A slot's best site is written only by an accepted step, so this test must come before the
  // sites are used.
  if (!(scorer_.gain() > 1)) return 1;
  // All corners are placed before the first spacing test, since the corners may be neighbours of
  // each other.
  for (const slot& s : slots_) mesh_.place(s.node, s.best);
  if (!std::ranges::all_of(slots_, [&](const slot& s) { return scorer_.keeps_spacing(s.node); })) return 1;
  move.keep();
  scorer_.store_best_qualities();
  return scorer_.gain();
}

void node_relaxer_q4::gather_ball(unsigned e, const power_table& shape_power) {
  union_ball_.clear();
  ring_edges_.clear();
  // A triangle uses three of the four slots; the fourth keeps old data that the span hides.
  slots_ = std::span(all_slots_).first(corners(mesh_.connect[e]));
  for (unsigned i = 0; i < slots_.size(); ++i) {
    slot& s = slots_[i];
    s.node = mesh_.connect[e][i];
    s.home = s.trial = mesh_.site_of(s.node);
    s.step = {};
    s.hint = no_id;
    s.record = {};
    if (context_.fixed.holds_node(s.node) || !mesh_.collect_ball(s.node, s.ball)) continue;
    s.step = ideal_displacement(mesh_, s.node, s.ball, shape_power);
    for (const unsigned other : s.ball) {
      union_ball_.push_back(other);
      const mixed_element& nodes = mesh_.connect[other];
      // The element itself is passed over, or an edge of it between two free corners would be
      // listed twice, once from each end.
      if (other != e) ring_edges_.push_back({s.node, corner_before(nodes, slot_of(nodes, s.node))});
    }
  }
  // The balls overlap, at least in the element itself, and each element should be scored once.
  sort_unique(union_ball_);
}

void node_relaxer_q4::relax_node() {
  constexpr double least_step = 0.001, largest_step = 0.1, most_steps = 10;
  constexpr double share_of_shortest_edge = 0.05;  // that one step may cover

  const ring_measures ring = ring_measures::of(mesh_, ring_edges_);
  double pull_length = 0;
  for (const slot& s : slots_) pull_length = std::max(pull_length, norm(s.step));
  const double distance = std::min(pull_length, ring.mean_length);
  if (!(distance > 0 && distance >= negligible * ring.mean_length)) return;

  const double share = std::min(scorer_.old_quality(), share_of_shortest_edge * ring.least_length / distance);
  // The share is at most 0.1, so there are at least 10 steps, and no more than 10 are taken. A
  // share of 0.05 makes 20 steps, and the nodes then cover at most half the distance.
  const double steps = std::nearbyint(1 / std::max(least_step, std::min(share, largest_step)));
  const auto max_steps = static_cast<unsigned>(std::min(steps, most_steps));
  const bool use_record = ring.metric_varies_over(max_steps * distance / steps);
  // One factor for all slots keeps the pulls in proportion: with a distance of 0.4 in 10 steps,
  // pulls of 0.4 and 0.1 become steps of 0.04 and 0.01.
  for (slot& s : slots_) s.step = distance / (pull_length * steps) * s.step;

  for (unsigned t = 1; t <= max_steps; ++t) {
    for (slot& s : slots_)
      if (s.step != point{}) s.trial.position = s.home.position + t * s.step;
    update_trial_metrics(t, use_record);
    for (const slot& s : slots_) mesh_.place(s.node, s.trial);
    if (!scorer_.improves()) return;
    for (slot& s : slots_) s.best = s.trial;
  }
}

/// From the first node that has left its ball on, the nodes keep the metrics of the step before.
void node_relaxer_q4::update_trial_metrics(unsigned t, bool use_record) {
  for (slot& s : slots_) {
    if (s.step == point{}) continue;
    const auto found = context_.field != nullptr ? context_.field->find_metric(s.trial.position, s.hint) : std::nullopt;
    s.hint = found ? found->element : no_id;
    if (found || !use_record) {
      s.trial.tensor = found ? found->tensor : s.home.tensor;
      continue;
    }
    if (t == 1) s.record.prepare_ball_metric(mesh_, s.node, s.ball, s.trial.position);
    const auto on_ray = s.record.at(t);
    if (!on_ray) return;
    s.trial.tensor = *on_ray;
  }
}

}  // namespace vorn::skerra
