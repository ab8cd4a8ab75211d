/*
 * Refines the mesh in rounds: a pass proposes points, thins them out and stores the survivors as
 * nodes without triangles, and then these nodes are inserted into the triangulation. Points come
 * from quadrilaterals stood on the front or, once there is no front, from splitting the edges that
 * are still too long. The triangles changed by insertion are reported to the front, which the next
 * pass builds on. Every stored node is taken off the node budget.
 */
#include "triangle/refiner.h"

#include "kernel/metric/interpolation.h"
#include "triangle/front_point.h"

namespace vorn::skerra {

// The settings are copied, as the node budget is counted down in `settings_`.
refiner_t3::refiner_t3(delaunay_mgr& mesh, metric_field_locator& field, const refinement_settings& settings)
    : mesh_(mesh), field_(field), settings_(settings) {
  // A triangle is new to the front while its stamp is the current generation, as all are to begin with.
  mesh_.refining = true;
  ++mesh_.generation;
  for (const unsigned e : mesh_.live_elements()) mesh_.element_stamps[e] = mesh_.generation;
}

void refiner_t3::refine_passes(std::size_t expected_nodes, const message_handler& handler) {
  constexpr double placing_share = 0.33, inserting_share = 0.67;
  const message_handler placing = handler.sub_handler(placing_share, expected_nodes);
  const message_handler inserting = handler.sub_handler(inserting_share, expected_nodes);
  // The condition is tested after insertion, so the nodes of the last pass, which found no front
  // or used up the budget, still get their triangles.
  for (bool had_front = true; had_front && settings_.node_budget > 0;) {
    had_front = pass();
    placing.own_progress().done += new_nodes_.size();
    insert_new_nodes(inserting);
    if (handler.interrupted()) break;
  }
  handler.pop_phases(2);
  assert(mesh_.holds_invariants());
}

/// Adds the next row of nodes to the store, without triangles yet. False if there was no front left to stand it on.
bool refiner_t3::pass() {
  const bool grades = settings_.uniform && !new_nodes_.empty();
  const std::vector<unsigned> region = grades ? front_.changed_elements() : std::vector<unsigned>{};
  front_.prepare_pass();
  const bool has_front = !front_.front_edges().empty();
  // `new_nodes_` still holds the nodes of the previous pass here. They are graded before new
  // points are placed, since those may read their metrics.
  if (has_front && grades) grader_.grade_region_metrics(region, new_nodes_, *settings_.uniform);

  candidates_.clear();
  if (has_front)
    generate_front_nodes();
  else
    split_long_edges();
  insert_candidates();
  // Raised between placing and inserting, so that triangles stamped before no longer count as new
  // in the next pass.
  ++mesh_.generation;
  return has_front;
}

void refiner_t3::generate_front_nodes() {
  for (const edge_ref side : front_.front_edges()) {
    field_site a = nodes_[mesh_.nodes_at(side).from], b = nodes_[mesh_.nodes_at(side).to];
    // In the mesh's own field the elements are its triangles, which insertion changes, so the live
    // triangle at the edge replaces the remembered one.
    if (&field_ == &mesh_.own_field) a.element = b.element = side.element;
    const auto far_corners = front_point(a, b, field_, shape_power_);
    if (!far_corners) continue;
    for (const field_site& candidate : *far_corners) {
      const unsigned e = mesh_.locator.locate(candidate.position, side.element, rng_);
      if (e != no_id && !front_.is_processed(e) && mesh_.colors[e] == mesh_.colors[side.element])
        candidates_.push_back(candidate);
    }
  }
  clusters_.cluster_candidates(candidates_, rng_);
}

/// The longest first.
void refiner_t3::split_long_edges() {
  constexpr double worth_splitting = 2;
  if (front_.long_edges().empty()) return;
  // An equal share for each edge: a budget of 100 over 30 edges allows 3 each, over 60 only 1,
  // which is below the least number asked for, so nothing is split.
  const auto per_edge_budget = static_cast<unsigned>(settings_.node_budget / front_.long_edges().size());
  if (per_edge_budget < 2) return;

  std::vector<std::pair<double, edge>> edges;
  for (const auto& [ends, length] : front_.long_edges())
    if (length >= worth_splitting && mesh_.find_edge(ends).element != no_id) edges.emplace_back(-length, ends);
  // Lengths are negated to put the longest first; the order matters because earlier candidates win
  // the space and the budget.
  std::sort(edges.begin(), edges.end());

  std::vector<site> sites;
  for (const auto& [negated_length, ends] : edges)
    discretize_edge(mesh_.site_of(ends.from), mesh_.site_of(ends.to), -negated_length,
                    {.least = 2, .most = per_edge_budget}, sites);
  for (const site& inner : sites) {
    if (&field_ == &mesh_.own_field)
      candidates_.push_back({inner});
    else if (const auto found = field_.find_metric(inner.position))
      candidates_.push_back(*found);
  }
}

bool refiner_t3::keeps_distance(const field_site& candidate) {
  const auto distance_to = [&](unsigned node) {
    // A node to which no path can be traced counts as far away.
    return field_.trace_path(candidate, nodes_[node], from_nodes_.min_distance()).value_or(DBL_MAX);
  };
  // Nodes of this pass need a tree of their own, as they enter the locator's tree only once
  // inserted.
  return from_nodes_.accept_point(candidate, new_node_tree_, mesh_.metrics, distance_to) &&
         from_nodes_.accept_point(candidate, mesh_.locator.tree, mesh_.metrics, distance_to) &&
         from_repulsive_points_.accept_point(candidate, mesh_.node_tree, mesh_.metrics);
}

void refiner_t3::insert_candidates() {
  new_nodes_.clear();
  new_node_tree_.set_box(mesh_.bounds);
  new_node_tree_.reserve(candidates_.size());
  for (const field_site& candidate : candidates_) {
    if (settings_.node_budget == 0) break;
    if (!keeps_distance(candidate)) continue;
    const unsigned node = mesh_.add_node(candidate);
    nodes_.remember(node, candidate.element);
    new_node_tree_.insert(node);
    new_nodes_.push_back(node);
    --settings_.node_budget;
  }
}

/// A node that cannot be inserted is left without triangles, and is freed at the end.
void refiner_t3::insert_new_nodes(const message_handler& handler) {
  mesh_.shuffle_for_insertion(new_nodes_);
  for (std::size_t k = 0; k < new_nodes_.size() && !handler.interrupted_at(k); ++k) {
    const std::span<const unsigned> fan = mesh_.locate_and_insert(new_nodes_[k]);
    front_.note_changed(fan);
    // An empty fan means that the node was not inserted, and it must then stay out of the
    // locator's tree.
    if (!fan.empty()) mesh_.locator.tree.insert(new_nodes_[k]);
    ++handler.own_progress().done;
  }
}

}  // namespace vorn::skerra
