/*
 * Improves triangle meshes by collapses, swaps, splits and smoothing, and inserts nodes into poor
 * triangles through the Delaunay store. prepare sets the masks and weights first, sweep then runs
 * the steps and returns the largest gain, and end_run splits the remaining chords between hard
 * nodes if that was asked for. improve_edge handles one edge and stops at the first operation that
 * succeeds. New nodes draw on a shared budget, and the generation stamps on elements tell
 * split_long_edges which of its chosen places are out of date.
 */
#include "optim/optimizer_t3.h"

#include "optim/edge_swaps.h"

namespace vorn::skerra {

// The schedule.

bool optimizer_t3::prepare() {
  const unsigned elements = mesh.count_live_elements();
  // When chords are to be split, one element is enough, and the run goes ahead even with every
  // other step switched off, because end_run still has work to do.
  const bool has_work =
      chords_ == hard_chords::split ? elements > 0 : elements > 1 && (settings.smoothing || changes_elements());
  if (!has_work) return false;
  context.fixed = {mesh, fixed_masks::quads::free};
  context.scoring.set_weights({.triangle_base = element_base, .hard_corner_base = hard_corner_base});
  return true;
}

double optimizer_t3::sweep(const pass_plan& pass, unsigned number) {
  double best = 1;
  const auto count = [&](double gain) { best = std::max(best, gain); };
  if (changes_elements()) {
    count(improve_worst(pass));
    count(repair_poor(pass));
    // Insertion is tried in the first sweep of a pass only, and any success reports a gain just
    // above the worthwhile one.
    if (insertion && number == 0 && split_long_edges(pass) > 0) count(pass.worthwhile_gain() + negligible);
  }
  if (settings.smoothing) count(move_nodes(smoothing_reach * pass.count));
  return best;
}

void optimizer_t3::end_run(const pass_plan& last) {
  if (chords_ == hard_chords::kept) return;
  const edge_rules chords_only{.accept = acceptance::anything_sound(settings.shape_weight)};
  const pass_result splits = edge_pass({.count = mesh.element_count()}, edge_choice::most_distorted_first, chords_only);
  // The smoothing is scaled to the splits: 5 of them give a count of 10, unless the last pass had
  // a smaller one.
  if (settings.smoothing) move_nodes(std::min(2 * std::size_t{splits.changes}, last.count));
}

// One edge.

bool optimizer_t3::improve_edge_between(edge ends) {
  // The gain must exceed one percent, so a swap between two nearly equal shapes is not made.
  constexpr acceptance better_shape{.quality_factor = negligible, .gain_threshold = 1.01, .exponent = 1};
  const edge_ref side = mesh.find_edge(ends);
  return side.element != no_id && improve_edge(side, {.topology = true, .accept = better_shape});
}

std::optional<double> optimizer_t3::improve_edge(edge_ref side, const edge_rules& rules) {
  constexpr unsigned most_collapse_targets = 3;
  const auto found = measure_edge(side, rules.accept);
  if (!found) return std::nullopt;

  if (found->length < rules.band.low) {
    if (const auto done = collapse_edge(*found, side.element, {rules.accept, most_collapse_targets})) {
      // The locator's tree must lose the vanished node too, or later searches could still find it.
      store_.locator.tree.remove(done->vanished);
      return done->gain;
    }
  }

  const edge ends = found->shell.ends;
  const bool forced = chords_ == hard_chords::split && mesh.is_hard_node(ends.from) && mesh.is_hard_node(ends.to);
  // A chord between hard nodes counts as too long at any length, but it still needs the budget and
  // the permission to split.
  const bool too_long = rules.splits && budget > 0 && (forced || found->length > rules.band.high);
  if (!rules.topology && !too_long) return std::nullopt;
  context.scoring.set_reference(found->shell.elements);
  if (rules.topology)
    if (const auto gain = swap_edge(side, *found, rules.accept)) return gain;

  if (!too_long || !(found->score < context.scoring.best_score_for_counts({.triangles = 2}))) return std::nullopt;
  // A forced split is held to almost no floor, since the chord has to go even if the shapes get
  // worse.
  const split_rules floors{.quality_floor = forced ? negligible : rules.accept.quality_floor(found->quality),
                           .score_floor = forced ? negligible : found->score_floor(rules.accept),
                           .exponent = rules.accept.exponent};
  const auto done = split_edge(*found, floors);
  return done ? std::optional(done->value / found->score) : std::nullopt;
}

std::optional<double> optimizer_t3::swap_edge(edge_ref side, const measured_edge& found, const acceptance& accept) {
  const swapped_pair swapped = evaluate_swap(mesh, side);
  if (!(swapped.quality_ratio >= accept.quality_factor)) return std::nullopt;
  double length_ratio = 1;
  if (accept.weighs_lengths()) {
    // The ends are put in a fixed order, so the length does not depend on which of the two
    // triangles the edge was reached from.
    const edge ends = swapped.new_edge().ascending().reversed();
    const double length = context.field != nullptr ? length_through_field(ends) : mesh.metric_edge_length(ends);
    length_ratio = length_term(length) / found.length_term;
  }
  if (!(length_ratio > 0)) return std::nullopt;
  const double gain = accept.score(swapped.quality_ratio, length_ratio) * context.scoring.score(swapped.elements);
  // The mesh is touched only once the gain has passed, so a refusal before that leaves nothing to
  // undo.
  if (!(gain > accept.gain_threshold) || !swap_shared_edge_t3(mesh, side)) return std::nullopt;
  for (const unsigned e : found.shell.ids) mesh.element_stamps[e] = mesh.generation;
  context.scoring.update_ideal_angles(found.shell.elements, swapped.elements);
  return gain;
}

// Delaunay insertion into poor triangles.

unsigned optimizer_t3::split_long_edges(const pass_plan& pass) {
  constexpr double quality_per_pass = 0.05, highest_quality = 0.25;
  if (budget == 0 || handler.interrupted()) return 0;
  // The limit grows by 0.05 with the pass number, to 0.15 at number 3, and stays at 0.25 from
  // number 5 on.
  const worst_elements poor{.count = pass.count,
                            .threshold = std::min(quality_per_pass * pass.number, highest_quality)};
  std::vector<edge_ref> places;
  for (const unsigned e : select.select_worst_elements(poor))
    if (const auto place = place_for_new_node(e, pass.insertion_quality())) places.push_back(*place);

  // All places are chosen before the first insertion. An element stamped with the new generation
  // has been rebuilt since, so its side number may mean another edge and the place is skipped.
  const unsigned generation = ++mesh.generation;
  store_.refining = true;
  unsigned inserted = 0;
  for (const edge_ref place : places) {
    if (budget > 0 && mesh.element_stamps[place.element] < generation && insert_node_delaunay(place)) {
      ++inserted;
      --budget;
    }
  }
  return inserted;
}

/// The longest side that is not hard; a local of `no_id` stands for the centroid.
std::optional<edge_ref> optimizer_t3::place_for_new_node(unsigned e, double poor_quality) const {
  constexpr double fair_quality = 0.15;
  edge_ref place{e, no_id};
  double longest_free = 0, longest_hard = 0;
  for (unsigned i = 0; i < 3; ++i) {
    const edge ends = mesh.nodes_at({e, i});
    const double length = mesh.metric_edge_length(ends);
    if (mesh.hard_entities.has_edge(ends)) {
      longest_hard = std::max(longest_hard, length);
    } else if (length > longest_free) {
      longest_free = length;
      place.local = i;
    }
  }
  const double quality = mesh.qualities[e];
  const bool all_hard = std::ranges::all_of(mesh.connect[e], [&](unsigned node) { return mesh.is_hard_node(node); });
  // A poor triangle qualifies if its longest free side is not much shorter than its longest hard
  // one: against a hard side of 2, 1.5 passes and 1.3 does not. One with three hard corners
  // qualifies through any free side, or at its centroid if all sides are hard and its quality is
  // above 0.15.
  const bool wanted = (quality < poor_quality && longest_free > sqrt_half * longest_hard) ||
                      (all_hard && (place.local != no_id || quality > fair_quality));
  return wanted ? std::optional(place) : std::nullopt;
}

bool optimizer_t3::insert_node_delaunay(edge_ref where) {
  const triangle& nodes = mesh.connect[where.element];
  const std::optional<site> position =
      where.local == no_id
          ? centroid_site(at_corners<3>(mesh.coords, nodes), at_corners<3>(mesh.metrics, nodes))
          : metric_point_on_edge(mesh.site_of(mesh.nodes_at(where).from), mesh.site_of(mesh.nodes_at(where).to), 0.5);
  if (!position) return false;
  // The node is on trial until keep is called, which must wait until the insertion has returned
  // new triangles.
  trial_node node(mesh, with_field_metric(context.field, *position));
  fresh_.clear();
  for (const unsigned e : store_.insert_node_within(node.id(), where.element, replaced_))
    fresh_.push_back(mesh.connect[e]);
  if (fresh_.empty()) return false;
  node.keep();
  context.scoring.update_ideal_angles(replaced_, fresh_);
  return true;
}

}  // namespace vorn::skerra
