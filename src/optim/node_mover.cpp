/*
 * Moves a node along a straight line from its home in small steps, and keeps the last position
 * that the scorer accepted. The elements around the node give both the direction and the step
 * length, and poor elements earn a search in three more directions. The mesh itself holds each
 * trial, so the best site has to be put back before the result is judged and the new qualities are
 * stored.
 */
#include "optim/node_mover.h"

#include <algorithm>
#include <cmath>

namespace vorn::skerra {

template <class Layout>
double node_mover<Layout>::move_node(unsigned node, const power_table& shape_power) {
  if (!mesh_.collect_ball(node, ball_)) return 1;
  ring_edges_.clear();
  for (const unsigned e : ball_) {
    const auto& nodes = mesh_.connect[e];
    if (triangles_only_ && is_quad(nodes)) return 1;
    // One spoke for each element, from the node to the corner after it, so that a spoke shared by
    // two elements is listed once.
    ring_edges_.push_back({node, corner(nodes, slot_of(nodes, node) + 1)});
  }
  scorer_.start(ball_, ring_edges_, shape_power);

  trial_move move(mesh_);
  move.enlist(node);
  search state{.node = node, .home = mesh_.site_of(node), .best = mesh_.site_of(node)};
  optimise_position(state, shape_power);
  // The search may end on a rejected trial, and the spacing test below must see the best site
  // instead.
  mesh_.place(node, state.best);
  if (!(scorer_.gain() > 1) || !scorer_.keeps_spacing(node)) return 1;
  move.keep();
  scorer_.store_best_qualities();
  return scorer_.gain();
}

template <class Layout>
void node_mover<Layout>::optimise_position(search& state, const power_table& shape_power) {
  constexpr double least_step = 0.0025, largest_step = 0.25, most_steps = 40;
  constexpr double share_of_shortest_edge = 0.5;  // that one step may cover
  constexpr double poor_quality = 0.15, good_enough_gain = 1.05;

  const ring_measures ring = ring_measures::of(mesh_, ring_edges_);
  const point pull = ideal_displacement(mesh_, state.node, ball_, shape_power);
  const double pull_length = norm(pull), distance = std::min(pull_length, ring.mean_length);
  if (!(distance > 0 && distance >= negligible * ring.mean_length)) return;

  const double share =
      std::min(scorer_.old_quality(), share_of_shortest_edge * ring.least_length / distance) / ring.stretch;
  // The share is held between 0.0025 and 0.25, which gives 4 to 400 steps. A share of 0.1 makes 10
  // steps that cover the full distance; a share of 0.02 makes 50, of which 40 are taken, so the
  // node gets at most 0.8 of the way.
  const double steps = std::nearbyint(1 / std::max(least_step, std::min(share, largest_step)));
  state.step = distance / (pull_length * steps) * pull;
  state.max_steps = static_cast<unsigned>(std::min(steps, most_steps));
  state.use_record = ring.metric_varies_over(state.max_steps * distance / steps);

  line_search(state);
  if (!(scorer_.old_quality() < poor_quality)) return;
  // Among poor elements the pull is no good guide, so the other three directions get their chance.
  for (unsigned turns = 0; turns < 3 && scorer_.gain() < good_enough_gain; ++turns) {
    state.step = left_normal(state.step);
    line_search(state);
  }
}

template <class Layout>
void node_mover<Layout>::line_search(search& state) {
  // The direction searched before may have left the node at its last trial, and each direction
  // starts from home.
  mesh_.place(state.node, state.home);
  unsigned hint = no_id;
  for (unsigned t = 1; t <= state.max_steps; ++t) {
    site trial{state.home.position + t * state.step, state.home.tensor};
    const auto found = field_ != nullptr ? field_->find_metric(trial.position, hint) : std::nullopt;
    hint = found ? found->element : no_id;
    if (found) {
      trial.tensor = found->tensor;
    } else if (state.use_record) {
      if (t == 1) state.record.prepare_ball_metric(mesh_, state.node, ball_, trial.position);
      const auto on_ray = state.record.at(t);
      if (!on_ray) return;
      trial.tensor = *on_ray;
    }
    mesh_.place(state.node, trial);
    // The first step that fails ends this direction, even if a longer one might have paid.
    if (!scorer_.improves()) return;
    state.best = trial;
  }
}

template class node_mover<layout_t3>;
template class node_mover<layout_q4>;

}  // namespace vorn::skerra
