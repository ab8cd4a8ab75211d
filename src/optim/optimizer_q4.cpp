/*
 * Improves meshes of triangles and quadrilaterals by repeated sweeps. prepare sets the fixed masks
 * and score weights that the sweeps rely on, sweep runs the steps in order and reports their
 * largest gain, and end_pass lifts what the last sweep froze. For one edge, improve_edge tries a
 * collapse, then a new pattern, then a split, and stops at the first that succeeds. Gains are
 * mostly ratios of new score to old, and an empty result means no change. Nodes made by splits
 * pass through inserted_ into frozen_.
 */
#include "optim/optimizer_q4.h"

#include <functional>

#include "local_ops/local_remesher.h"
#include "scoring/patterns.h"

namespace vorn::skerra {

// The schedule.

bool optimizer_q4::prepare() {
  if (mesh.count_live_elements() <= 1 || !(settings.smoothing || changes_elements())) return false;
  context.fixed = {mesh, policy_.triangles_only ? fixed_masks::quads::fixed : fixed_masks::quads::free};
  // With the default weight of 0.7, a triangle's base is 1 / 0.7 - 1, about 0.43 of a
  // quadrilateral's. A weight of 0.5 would make them equal.
  context.scoring.set_weights({.triangle_base = (1 / policy_.quad_weight - 1) * element_base,
                               .quad_base = element_base,
                               .hard_corner_base = hard_corner_base});
  return true;
}

double optimizer_q4::sweep(const pass_plan& pass, unsigned number) {
  double best = 1;
  const auto count = [&](double gain) { best = std::max(best, gain); };
  if (changes_elements()) {
    if (number % 2 == 0) count(run_local_operations());
    count(improve_worst(pass));
    count(collapse_triangles(pass));
    // Nodes held since the last sweep must be free before the repairs. The list is emptied here so
    // that splits made by the steps above are not frozen.
    context.fixed.release_nodes(frozen_);
    inserted_.clear();
    count(repair_poor(pass));
    if (insertion && number == 0) count(insert_into_poor(pass));
    frozen_ = inserted_;
  }
  if (settings.smoothing) {
    count(move_nodes(smoothing_reach * pass.count));
    count(relax_nodes(pass));
  }
  // Fixed only after the smoothing, so that new nodes can still move in the sweep that made them.
  context.fixed.fix_nodes(frozen_);
  return best;
}

void optimizer_q4::end_pass() {
  // Without this, the nodes of the last sweep would stay fixed into the next pass.
  context.fixed.release_nodes(frozen_);
  frozen_.clear();
}

double optimizer_q4::run_local_operations() {
  if (handler.interrupted()) return 1;
  const local_op_rules rules{.enabled = local_op_rules::kinds_within(insertion, settings.removal, settings.topology),
                             .accept = usual_acceptance(),
                             .all_quad = policy_.all_quad,
                             .node_budget = budget};
  local_remesher_q4 remesher(mesh, context.scoring, context.fixed, rules);
  const double gain = remesher.run(handler).best_gain;
  if (insertion) budget = remesher.node_budget();
  return gain;
}

/// A triangle is worth losing even at an edge of the right length, and whatever the flags say.
double optimizer_q4::collapse_triangles(const pass_plan& pass) {
  // improve_edge tries a collapse below the low end of the band, so a length of 1.1 qualifies and
  // 1.2 does not.
  constexpr length_band not_clearly_long{.low = 1.15};
  const worst_elements triangles{.count = pass.count, .kinds = element_kinds::triangles};
  const edge_rules rules{.band = not_clearly_long, .topology = true, .accept = usual_acceptance()};
  return edge_pass(triangles, edge_choice::most_distorted_first, rules).best_gain;
}

/// Any insertion calls for another sweep.
double optimizer_q4::insert_into_poor(const pass_plan& pass) {
  constexpr edge_rules split_any{.band = {.high = 0}, .accept = acceptance::anything_sound(1)};
  const worst_elements poor{.count = pass.count, .threshold = pass.insertion_quality()};
  const pass_result result = edge_pass(poor, edge_choice::longest_side, split_any);
  // The gains of the splits are ignored: one change is enough to report a figure just above the
  // worthwhile gain.
  return result.changes > 0 ? pass.worthwhile_gain() + negligible : 1;
}

double optimizer_q4::relax_nodes(const pass_plan& pass) {
  constexpr double quality_per_pass = 0.15;
  // The limit rises with the pass: number 2 takes quadrilaterals of quality 0.3 or less.
  const worst_elements poor{
      .count = pass.count, .threshold = quality_per_pass * pass.number, .kinds = element_kinds::quads};
  return best_gain_over(select.select_worst_elements(poor), std::identity(),
                        [&](unsigned e) { return relaxer_.relax(e, shape_power); });
}

// One edge.

std::optional<double> optimizer_q4::improve_edge(edge_ref side, const edge_rules& rules) {
  constexpr unsigned most_collapse_targets = 4;
  constexpr double good_quad_pair = 0.5;
  const auto found = measure_edge(side, rules.accept);
  if (!found) return std::nullopt;
  const element_counts counts = element_counts::of(found->shell.elements);

  if (found->length < rules.band.low) {
    // The ban on new triangles holds only around edges that have none yet.
    const collapse_rules allowed{.accept = rules.accept,
                                 .max_tries = most_collapse_targets,
                                 .all_quad = policy_.all_quad && counts.triangles == 0};
    if (const auto done = collapse_edge(*found, side.element, allowed)) return done->gain;
  }
  if (is_diagonal(side) && policy_.all_quad) return std::nullopt;

  // Two quadrilaterals that score 0.6 are left alone, while a pair with a triangle in it is tried
  // whatever its score.
  const bool remesh = rules.topology && (counts.quads < 2 || found->score < good_quad_pair);
  const bool too_long = rules.splits && budget > 0 && found->length > rules.band.high;
  if (!remesh && !too_long) return std::nullopt;
  context.scoring.set_reference(found->shell.elements);
  // A new pattern needs no new node, so the split is left for when that fails.
  if (remesh)
    if (const auto gain = remesh_shell(*found, rules.accept)) return gain;
  return too_long ? split_shell(*found, rules.accept) : std::nullopt;
}

/// Pattern 0 of one table or the other is what is there now.
std::optional<double> optimizer_q4::remesh_shell(const measured_edge& found, const acceptance& accept) {
  const auto& outline = found.shell.outline;
  const int sides = static_cast<int>(outline.size()), quads = element_counts::of(found.shell.elements).quads;
  const auto could_win = [&](element_counts counts) {
    return found.score < context.scoring.best_score_for_counts(counts);
  };
  pattern_search search{mesh, context.scoring, accept.quality_floor(found.quality), accept.exponent};

  std::optional<chosen_pattern> best;
  // Six sides make two quadrilaterals, and five make one and a triangle. The search is skipped if
  // even the best score for such counts would not beat the present one.
  if (could_win({.triangles = sides % 2, .quads = sides / 2 - 1})) {
    constexpr element_counts one_quad_split{.triangles = 2, .quads = 1};
    if (quads == 2 && (policy_.all_quad || found.score > context.scoring.best_score_for_counts(one_quad_split)))
      search.excluded = mask_patterns_with_triangles(outline.size());
    if (quads > 0) search.excluded.set(0);
    best = best_quad_dominant_pattern(outline, search);
  }
  if (!(policy_.all_quad && quads > 0) && could_win({.triangles = sides - 2})) {
    // The mask starts afresh, since its bits now refer to the other table. Pattern 0 is barred
    // only if the shell is already all triangles.
    search.excluded = pattern_mask().set(0, quads == 0);
    const auto triangles = best_triangulation_pattern(outline, search);
    if (triangles && (!best || triangles->value > best->value)) best = triangles;
  }
  // Written as a negation, the test also turns down a value that is not a number.
  if (!best || !(best->value > found.score_floor(accept))) return std::nullopt;
  if (!context.replace(found.shell.ids, found.shell.elements, best->elements, best->qualities)) return std::nullopt;
  return best->value / found.score;
}

std::optional<double> optimizer_q4::split_shell(const measured_edge& found, const acceptance& accept) {
  constexpr double poor_quality = 0.25, most_extra_positions = 2;
  const int sides = static_cast<int>(found.shell.outline.size());
  // The fan around a new node has one quadrilateral more than a pattern without it: three for six
  // sides.
  const element_counts best_fan{.triangles = sides % 2, .quads = sides / 2};
  if (!(found.score < context.scoring.best_score_for_counts(best_fan))) return std::nullopt;
  split_rules rules{accept.quality_floor(found.quality), found.score_floor(accept), accept.exponent};
  if (policy_.all_quad) {
    rules.quads_only = count_triangles(found.shell.elements) == 0;
    // The cast rounds down: quality 0.1 gives 2 extra positions, 0.2 gives 1, and anything above
    // 0.25 gives none.
    rules.extra_positions = static_cast<unsigned>(std::min(poor_quality / found.quality, most_extra_positions));
  }
  const auto done = split_edge(found, rules);
  if (!done) return std::nullopt;
  inserted_.push_back(done->node);
  return done->value / found.score;
}

}  // namespace vorn::skerra
