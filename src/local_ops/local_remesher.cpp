/*
 * Improves a mixed mesh greedily: `run` gathers candidates from the live elements into a
 * best-first queue, then pops them, applies them and gathers again around what has changed.
 * `offer` dates each candidate with `counter_`, has `evaluate` score it against the patch it would
 * replace, and queues it if the gain is above the threshold. Entries stay queued when their
 * surroundings change; `apply` compares their date with `stamps_` and drops the outdated ones. A
 * pattern or split that `evaluate` chooses is noted in `aux`, from which `apply` builds the
 * elements, so evaluation has to come first.
 */
#include "local_ops/local_remesher.h"

#include "kernel/arrays/array_routines.h"

namespace vorn::skerra {
namespace {

constexpr double least_new_quality = 0.01;

constexpr local_op_rules::kind_set set_of(std::initializer_list<local_op_kind> kinds) {
  unsigned bits = 0;
  for (const local_op_kind kind : kinds) bits |= 1U << kind;
  return bits;
}

/// These two can undo each other for ever.
constexpr bool remeshes_polygon(local_op_kind kind) { return kind == remesh_pentagon || kind == remesh_hexagon; }

// The net change: `collapse_Q4_diagonal` gives -1 although it inserts a node, because two opposite
// corners go and one node comes.
constexpr int nodes_added_by(local_op_kind kind) {
  if (kind == insert_node_Q4_4T3 || kind == split_hexagon_3Q4 || kind == split_Q4_pair_edge) return 1;
  return kind == merge_T3_pair || remeshes_polygon(kind) ? 0 : -1;
}

}  // namespace

local_op_rules::kind_set local_op_rules::kinds_within(bool insertion, bool removal, bool recombination) {
  kind_set excluded;
  // `collapse_Q4_diagonal` is in two lists, so it needs both insertion and removal to be allowed.
  if (!insertion) excluded |= set_of({insert_node_Q4_4T3, collapse_Q4_diagonal, split_hexagon_3Q4, split_Q4_pair_edge});
  if (!removal) excluded |= set_of({remove_node_3T3, remove_node_4T3, remove_node_Q4_3T3, collapse_Q4_diagonal});
  if (!recombination) excluded |= set_of({merge_T3_pair, remesh_pentagon, remesh_hexagon});
  return ~excluded;
}

local_op_totals local_remesher_q4::run(const message_handler& handler) {
  local_op_totals totals;
  std::size_t steps = 0;
  for (unsigned e = 0; e < mesh_.element_count(); ++e) {
    if (handler.interrupted_at(++steps)) return totals;
    if (mesh_.colors[e] != dead_color) gather_candidates(e);
  }
  // A merge leaves the other pairs of triangles as they were, and they are all in the queue already.
  const bool only_merges = rules_.enabled == set_of({merge_T3_pair});
  while (!queue_.empty() && !handler.interrupted_at(++steps)) {
    const auto [gain, op] = queue_.pop();
    // For a removal `target` is a node, which must neither index `stamps_` nor pass for an
    // element, so it yields `no_id`, as does an entry that is already out of date.
    mesh_.look_ahead([&](unsigned n) {
      const local_op_candidate* const next = queue_.upcoming(n);
      if (next == nullptr || removes_target_node(next->kind)) return no_id;
      return stamps_[next->target] > next->stamp ? no_id : next->target;
    });
    // The candidate is dropped, not put back; if a removal frees budget later, it returns only
    // when a change nearby has it gathered again.
    if (rules_.node_budget == 0 && nodes_added_by(op.kind) > 0) continue;
    const std::span<const unsigned> fresh = apply(op);
    if (fresh.empty()) continue;
    // For a removal the -1 converts to the largest unsigned value, and subtracting that wraps
    // round to an increase: a budget of 0 becomes 1. `UINT_MAX` stands for no limit and must not
    // be counted down.
    if (rules_.node_budget != UINT_MAX) rules_.node_budget -= nodes_added_by(op.kind);
    totals.best_gain = std::max(totals.best_gain, double{gain});
    ++totals.counts[op.kind];
    if (!only_merges) gather_around(fresh);
    if (!remeshes_polygon(op.kind)) tried_.clear();
  }
  return totals;
}

// Finding candidates.

bool local_remesher_q4::is_enabled(std::initializer_list<local_op_kind> kinds) const {
  return (rules_.enabled & set_of(kinds)).any();
}

local_remesher_q4::edge_classes local_remesher_q4::classify_element_edges(unsigned e) const {
  edge_classes classes;
  for (unsigned i = 0; i < corners(mesh_.connect[e]); ++i) {
    const unsigned other = mesh_.neighbors[e][i];
    // Border sides and hard edges count for neither kind: a quadrilateral with three triangles and
    // one hard side has `triangles == 3` and gets no `insert_node_Q4_4T3`.
    if (other == no_id || mesh_.hard_entities.has_edge(mesh_.nodes_at({e, i}))) continue;
    const bool quad = is_quad(mesh_.connect[other]);
    (quad ? classes.to_quad : classes.to_triangle)[i] = true;
    ++(quad ? classes.quads : classes.triangles);
  }
  return classes;
}

/// Zero unless the node is free and has four elements at most.
element_counts local_remesher_q4::count_ball(unsigned node) const {
  element_counts counts;
  if (is_free(node))
    for (const unsigned e : small_ball(mesh_, node)) ++(is_quad(mesh_.connect[e]) ? counts.quads : counts.triangles);
  return counts;
}

void local_remesher_q4::gather_candidates(unsigned e) {
  // This only spares the search. A fixed element can still be in the patch of a neighbour's
  // candidate, and there `evaluate` refuses it.
  if (fixed_.holds_element(e)) return;
  if (is_quad(mesh_.connect[e]))
    gather_quad_candidates(e);
  else
    gather_triangle_candidates(e);
}

void local_remesher_q4::gather_triangle_candidates(unsigned e) {
  const edge_classes classes = classify_element_edges(e);
  for (unsigned i = 0; i < 3; ++i) {
    // Both triangles see the pair, but the lower id offers it: 3 and 7 come up once, from 3. That
    // suffices after a change too, because `gather_around` visits the neighbours as well.
    if (classes.to_triangle[i] && e < mesh_.neighbors[e][i]) offer({merge_T3_pair, e, i});
    // The target is the quadrilateral, with the side as that element numbers it, so all pentagons
    // of one quadrilateral share a single entry in `tried_`.
    if (classes.to_quad[i]) offer({remesh_pentagon, mesh_.neighbors[e][i], mesh_.twin({e, i}).local});
  }
  if (!is_enabled({remove_node_3T3, remove_node_4T3, remove_node_Q4_3T3})) return;
  for (const unsigned node : nodes_of(mesh_.connect[e])) {
    const element_counts ball = count_ball(node);
    if (ball.triangles == 3) offer({ball.quads == 0 ? remove_node_3T3 : remove_node_Q4_3T3, node});
    if (ball.triangles == 4) offer({remove_node_4T3, node});
  }
}

void local_remesher_q4::gather_quad_candidates(unsigned e) {
  const edge_classes classes = classify_element_edges(e);
  if (classes.triangles > 0) gather_at_quad_sides(e, classes);
  // A corner with three triangles has one beyond each of the two sides that meet there, hence at
  // least two; the collapse needs quadrilaterals beyond all four.
  if (is_enabled({remove_node_Q4_3T3, collapse_Q4_diagonal}) && (classes.triangles >= 2 || classes.quads == 4))
    gather_at_quad_corners(e, classes);
}

void local_remesher_q4::gather_at_quad_sides(unsigned e, const edge_classes& classes) {
  if (classes.triangles == 4) offer({insert_node_Q4_4T3, e});
  for (unsigned i = 0; i < 4; ++i) {
    // With i < j each pair of sides comes up once; sides 1 and 3 are packed as 4 * 1 + 3 = 7.
    for (unsigned j = i + 1; j < 4; ++j)
      if (classes.to_triangle[i] && classes.to_triangle[j])
        for (const local_op_kind kind : {remesh_hexagon, split_hexagon_3Q4}) offer({kind, e, side_pair{i, j}.packed()});
  }

  for (unsigned k = 0; k < 4; ++k) {
    if (!classes.to_quad[k]) continue;
    // Here the first side of the pair belongs to `e` and the second to its neighbour, so their
    // order matters. Neither can be the shared side, which has a quadrilateral on both sides. The
    // neighbour offers the same split from its end; once one of the two is applied, the stamps
    // rule out the other.
    const edge_classes beyond = classify_element_edges(mesh_.neighbors[e][k]);
    for (unsigned i = 0; i < 4; ++i) {
      for (unsigned j = 0; j < 4; ++j)
        if (classes.to_triangle[i] && beyond.to_triangle[j])
          offer({split_Q4_pair_edge, e, k, side_pair{i, j}.packed()});
    }
  }
}

void local_remesher_q4::gather_at_quad_corners(unsigned e, const edge_classes& classes) {
  const mixed_element& nodes = mesh_.connect[e];
  if (classes.quads < 4) {
    for (const unsigned node : nodes)
      if (count_ball(node).triangles == 3) offer({remove_node_Q4_3T3, node});
    return;
  }
  // With quadrilaterals all round, a corner has three elements if the neighbours on its two sides meet each other.
  const auto has_three_quads = [&](unsigned k) {
    // Reached only with quadrilaterals beyond all four sides, so no neighbour is `no_id` here.
    return holds(mesh_.neighbors[mesh_.neighbors[e][k]], mesh_.neighbors[e][(k + 3) % 4]) &&
           count_ball(nodes[k]).quads == 3;
  };
  for (unsigned k = 0; k < 2; ++k)
    if (has_three_quads(k) && has_three_quads(k + 2)) offer({collapse_Q4_diagonal, e, k});
}

void local_remesher_q4::gather_around(std::span<const unsigned> changed) {
  static_vector<unsigned, 4 * 5> nearby;  // up to four new elements, each with its neighbours
  for (const unsigned e : changed) {
    if (!contains(nearby, e)) nearby.push_back(e);
    for (const unsigned other : mesh_.neighbors[e])
      if (other != no_id && !contains(nearby, other)) nearby.push_back(other);
  }
  for (const unsigned e : nearby) gather_candidates(e);
}

void local_remesher_q4::offer(local_op_candidate op) {
  // Elements changed by the latest operation must still pass: stamped 3 and offered at 3 is
  // current, and only a further operation on them, stamped 4 or more, makes the candidate stale.
  op.stamp = counter_;
  if (const double gain = evaluate(op); gain > rules_.accept.gain_threshold) queue_.push(gain, op);
}

// Scoring and applying them.

static_vector<mixed_element, 5> local_remesher_q4::nodes_of_patch(const patch& ids) const {
  static_vector<mixed_element, 5> elements;
  for (const unsigned e : ids) elements.push_back(mesh_.connect[e]);
  return elements;
}

double local_remesher_q4::evaluate(local_op_candidate& op) {
  if (!rules_.enabled[op.kind]) return 0;
  const patch ids = old_elements_of(mesh_, op);
  const double old_quality = mesh_.min_stored_quality(ids);
  if (ids.empty() || fixed_.holds_any_element(ids) || !(old_quality >= negligible)) return 0;
  const auto old = configuration_of(mesh_, op, ids);
  if (!old) return 0;
  // A node goes only where the mesh is too fine in every direction.
  if (removes_target_node(op.kind) &&
      std::ranges::any_of(old->inner_edges, [&](edge spoke) { return mesh_.metric_edge_length(spoke) > 1; }))
    return 0;

  // Must precede `value_of`, which scores the new elements against this reference; the divisor
  // below therefore has no `scoring_` factor. A value of 0.6 over an old score of 0.4 gives a gain
  // of 1.5.
  scoring_.set_reference(nodes_of_patch(ids));
  const double value = value_of(op, old->ring, rules_.accept.quality_floor(old_quality, least_new_quality));
  return value > 0 ? value / rules_.accept.score(old_quality, mesh_.least_length_term(old->inner_edges)) : 0;
}

/// The blended score times the criteria of the best that the operation can make of the outline.
double local_remesher_q4::value_of(local_op_candidate& op, const polygon& ring, double floor) {
  if (makes_single_element(op.kind)) return value_of(new_elements_of(op, ring), floor, at_floor::accepted);

  if (!inserts_node(op.kind)) {
    pattern_search search{mesh_, scoring_, floor, rules_.accept.exponent};
    if (rules_.all_quad && op.kind == remesh_hexagon) search.excluded = mask_patterns_with_triangles(ring.size());
    const auto chosen = best_quad_dominant_pattern(ring, search);
    op.aux = chosen ? chosen->index : no_id;
    return chosen ? chosen->value : 0;
  }

  const trial_node centre(mesh_, new_site_of(mesh_, op, ring));
  if (op.kind != split_hexagon_3Q4) return value_of(new_elements_of(op, ring, centre.id()), floor, at_floor::refused);
  std::array<double, 2> values{};
  // `op.aux` is itself the loop variable because `new_elements_of` reads the split from it. The
  // loop leaves it at 2, so it has to be set again afterwards; a tie goes to split 0.
  for (op.aux = 0; op.aux < 2; ++op.aux)
    values[op.aux] = value_of(new_elements_of(op, ring, centre.id()), floor, at_floor::accepted);
  op.aux = values[1] > values[0] ? 1 : 0;
  return values[op.aux];
}

double local_remesher_q4::value_of(const new_configuration& fresh, double floor, at_floor tie) {
  double worst = 1;
  for (const mixed_element& e : fresh.elements) {
    worst = std::min(worst, mesh_.element_quality(e));
    // With a floor of 0.2, a quality of exactly 0.2 passes for a merge but is refused for
    // `insert_node_Q4_4T3`.
    if (!(tie == at_floor::accepted ? worst >= floor : worst > floor)) return 0;
  }
  return scoring_.score(fresh.elements) * rules_.accept.score(worst, mesh_.least_length_term(fresh.spokes));
}

std::span<const unsigned> local_remesher_q4::apply(const local_op_candidate& op) {
  const auto has_changed = [&](unsigned e) { return stamps_[e] > op.stamp; };
  // A removal's target is a node id and cannot index the stamps. It relies on the test of the
  // whole patch below, which is looked up afresh, so that any replacement in it shows a newer
  // stamp.
  if (!removes_target_node(op.kind) && has_changed(op.target)) return {};
  const patch ids = old_elements_of(mesh_, op);
  if (ids.empty() || std::ranges::any_of(ids, has_changed)) return {};
  if (remeshes_polygon(op.kind) && !tried_.insert({op.kind, op.target}).second) return {};
  const auto old = configuration_of(mesh_, op, ids);
  if (!old) return {};

  std::optional<trial_node<layout_q4>> centre;
  if (inserts_node(op.kind)) centre.emplace(mesh_, new_site_of(mesh_, op, old->ring));
  const auto old_elements = nodes_of_patch(ids);
  const auto fresh = new_elements_of(op, old->ring, centre ? centre->id() : no_id).elements;
  static_vector<double, 4> qualities;
  for (const mixed_element& e : fresh) qualities.push_back(mesh_.element_quality(e));

  const std::span<const unsigned> fresh_ids = makes_single_element(op.kind)
                                                  ? mesh_.merge_elements(ids, fresh[0], qualities[0])
                                                  : mesh_.replace_elements(ids, fresh, qualities);
  // If the mesh refuses, this returns before the new node is kept or the counter moves.
  if (fresh_ids.empty()) return {};
  if (centre) centre->keep();
  scoring_.update_ideal_angles(old_elements, fresh);

  // Counting up first makes the new stamps exceed those of all queued candidates. The replaced ids
  // are stamped too, so that a candidate still naming one of them is dropped.
  ++counter_;
  stamps_.resize(mesh_.element_count());
  for (const unsigned e : ids) stamps_[e] = counter_;
  for (const unsigned e : fresh_ids) stamps_[e] = counter_;
  return fresh_ids;
}

}  // namespace vorn::skerra
