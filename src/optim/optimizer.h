// What the two optimisers share: the frame of the schedule, the edge pass and the node moves.
//
// A run makes one pass for each level. Each pass looks at twice as many of the worst elements as the one before, with
// a narrower band of acceptable edge lengths, and sweeps over them up to four times while that still gains enough.
#pragma once

#include <algorithm>
#include <cassert>
#include <cfloat>
#include <climits>
#include <optional>
#include <span>

#include "kernel/report/message_handler.h"
#include "optim/edge_splitter.h"
#include "optim/node_mover.h"
#include "optim/node_remover.h"
#include "optim/optim_settings.h"
#include "optim/selection.h"

namespace vorn::skerra {

/// Shorter edges are offered for collapse, longer ones for splitting.
struct length_band {
  double low = 0, high = DBL_MAX;
};

struct edge_rules {
  length_band band{};
  bool topology = false;  ///< the elements beside the edge may be meshed anew
  acceptance accept;
  bool splits = true;  ///< off for a whole pass that starts without a budget, whatever its collapses earn
};

/// `Optimizer` supplies `prepare`, `sweep`, `end_pass`, `end_run` and `improve_edge`.
template <class Optimizer, class Layout>
class optimizer_base {
 public:
  /// Runs the schedule, and a shorter one again if that leaves a very poor element.
  void regularize() {
    if (settings.level == 0 || handler.interrupted()) return;
    run(settings.level);
    if (settings.level > 2 && !(mesh.min_quality() >= very_poor_quality)) run(settings.level - 2);
  }

 protected:
  static constexpr double very_poor_quality = 0.01;

  // The weights of the criteria: each two more elements cost a little, and hard corners much.
  static constexpr double element_base = 0.95, hard_corner_base = 0.35;

  // A move is cheap, so it is tried on more elements than a change of the edges is.
  static constexpr std::size_t smoothing_reach = 3;

  struct pass_plan {
    unsigned number;    ///< from 1
    std::size_t count;  ///< of the worst elements
    length_band band;

    /// The gain that is worth another sweep.
    double worthwhile_gain() const { return 1 + 1.0 / (number * number); }

    /// An element below this may get a new node.
    double insertion_quality() const { return std::min(0.01 * number, 0.05); }
  };

  struct pass_result {
    double best_gain = 1;
    unsigned changes = 0;
  };

  /// An edge whose elements may be changed, and how good it is.
  struct measured_edge {
    edge_shell<Layout> shell;
    double length = 1, length_term = 1, quality = 0, score = 0;

    double score_floor(const acceptance& accept) const { return std::max(score * accept.gain_threshold, negligible); }
  };

  optimizer_base(mesh_core<Layout>& store, metric_field_locator* field, const optim_settings& chosen,
                 const message_handler& messages, bool triangles_only)
      : mesh(store),
        context{store, field},
        settings(chosen),
        handler(messages),
        budget(budget_under(chosen.nodes_limit, store)),
        select(context),
        mover_(context, triangles_only),
        remover_(context),
        splitter_(context) {}

  bool changes_elements() const { return insertion || settings.removal || settings.topology; }

  /// The edges of the worst elements, against the band of the pass.
  double improve_worst(const pass_plan& pass) {
    const edge_rules rules{.band = pass.band, .topology = settings.topology, .accept = usual_acceptance()};
    return edge_pass({.count = pass.count}, edge_choice::most_distorted_first, rules).best_gain;
  }

  /// The edges of nearly flat elements, whatever their lengths, for any change that lifts the worst quality enough.
  double repair_poor(const pass_plan& pass) {
    constexpr double poor_quality = 0.05;
    const length_band any_length{.low = settings.removal ? DBL_MAX : 0, .high = insertion ? 0 : DBL_MAX};
    const acceptance lifting{.quality_factor = 1 + 1.0 / pass.number, .gain_threshold = negligible, .exponent = 1};
    const edge_rules rules{.band = any_length, .topology = settings.topology, .accept = lifting};
    const worst_elements poor{.count = pass.count, .threshold = poor_quality};
    return edge_pass(poor, edge_choice::most_distorted_first, rules).best_gain;
  }

  acceptance usual_acceptance() const {
    return {.quality_factor = 0.3, .gain_threshold = 1.001, .exponent = settings.shape_weight};
  }

  /// Offers each edge to `improve_edge`, unless its element has changed earlier in the pass.
  pass_result edge_pass(const worst_elements& wanted, edge_choice choice, const edge_rules& rules) {
    pass_result result;
    if (!(rules.band.low > 0 || rules.topology || budget > 0) || handler.interrupted()) return result;
    const unsigned generation = ++mesh.generation;
    edge_rules allowed = rules;
    allowed.splits = budget > 0;
    const std::span<const edge_ref> edges = select.select_candidate_edges(wanted, choice);
    for (std::size_t k = 0; k < edges.size() && !handler.interrupted_at(k + 1); ++k) {
      const edge_ref side = edges[k];
      mesh.look_ahead([&](unsigned n) { return k + n < edges.size() ? edges[k + n].element : no_id; });
      if (mesh.element_stamps[side.element] >= generation) continue;
      if (const std::optional<double> gain = self().improve_edge(side, allowed)) {
        ++result.changes;
        result.best_gain = std::max(result.best_gain, *gain);
      }
    }
    return result;
  }

  /// Calls `improve` for each id, and returns the largest gain. `element_at` tells where in the mesh an id lies.
  template <class ElementAt, class Improve>
  double best_gain_over(std::span<const unsigned> ids, ElementAt element_at, Improve improve) {
    double best = 1;
    for (std::size_t k = 0; k < ids.size() && !handler.interrupted_at(k); ++k) {
      mesh.look_ahead([&](unsigned n) { return k + n < ids.size() ? element_at(ids[k + n]) : no_id; });
      best = std::max(best, improve(ids[k]));
    }
    return best;
  }

  /// Moves the free nodes of so many of the worst elements.
  double move_nodes(std::size_t count) {
    const auto element_at = [&](unsigned node) { return mesh.ancestors[node]; };
    const auto move = [&](unsigned node) { return mover_.move_node(node, shape_power); };
    return best_gain_over(select.distinct_nodes({.count = count}), element_at, move);
  }

  /// None for an edge on the rim, at a fixed or flat element, or without a length.
  std::optional<measured_edge> measure_edge(edge_ref side, const acceptance& accept) {
    if (!is_diagonal(side) && mesh.across(side) == no_id) return std::nullopt;
    measured_edge found{shell_of(mesh, side)};
    found.quality = mesh.min_stored_quality(found.shell.ids);
    if (context.fixed.holds_any_element(found.shell.ids) || !(found.quality >= negligible)) return std::nullopt;
    if (accept.weighs_lengths()) {
      found.length = length_through_field(found.shell.ends);
      if (found.length == 0) found.length = mesh.metric_edge_length(found.shell.ends);
    }
    if (!(0 < found.length && found.length < DBL_MAX)) return std::nullopt;
    if (is_diagonal(side))
      found.length *= sqrt_half;  // as the side of a square with this diagonal
    else
      found.length_term = length_term(found.length);
    found.score = accept.score(found.quality, found.length_term);
    return found;
  }

  /// 0 without a background, or where it has no answer.
  double length_through_field(edge ends) const {
    if (context.field == nullptr) return 0;
    return context.field->trace_segment(mesh.coords[ends.from], mesh.coords[ends.to]).value_or(0);
  }

  /// The shorter the edge, the more neighbours its ends are tried on, up to `rules.max_tries`.
  std::optional<collapse> collapse_edge(const measured_edge& found, unsigned start, collapse_rules rules) {
    rules.max_tries = static_cast<unsigned>(std::clamp(1 / found.length, 1.0, static_cast<double>(rules.max_tries)));
    const auto done = remover_.collapse_edge(found.shell.ends, found.length_term, start, rules);
    if (done && budget != UINT_MAX) ++budget;
    return done;
  }

  std::optional<split> split_edge(const measured_edge& found, const split_rules& rules) {
    const auto done = splitter_.split_edge(found.shell, rules);
    if (done) --budget;
    return done;
  }

  mesh_core<Layout>& mesh;
  optim_context<Layout> context;
  const optim_settings settings;
  const power_table shape_power{settings.shape_weight};
  const message_handler handler;
  unsigned budget;         ///< nodes that may still be inserted; `UINT_MAX` for any number
  bool insertion = false;  ///< the setting, unless the run started without a budget
  selector<Layout> select;

 private:
  static constexpr unsigned most_passes = 10, most_sweeps = 4;

  static unsigned budget_under(unsigned nodes_limit, const mesh_core<Layout>& store) {
    return nodes_limit == UINT_MAX ? UINT_MAX : nodes_limit - std::min(nodes_limit, store.count_used_nodes());
  }

  Optimizer& self() { return static_cast<Optimizer&>(*this); }

  void run(unsigned level) {
    if (handler.interrupted()) return;
    insertion = settings.insertion && budget > 0;
    if (!self().prepare()) return;
    if (!insertion) budget = 0;
    context.scoring.build_node_angle_records();

    const unsigned passes = std::min(level, most_passes);
    const message_handler sweeps = handler.sub_handler(1, std::size_t{most_sweeps} * passes);
    pass_plan pass{};
    for (unsigned number = 1; number <= passes && !handler.interrupted(); ++number) {
      pass = plan_pass(number);
      run_pass(pass, sweeps.own_progress());
    }
    self().end_run(pass);
    assert(context.holds_invariants());
    handler.pop_phases(1);
  }

  pass_plan plan_pass(unsigned number) const {
    constexpr double first_share = 0.04, first_slack = 0.9;
    constexpr std::size_t least_per_pass = 8;
    const std::size_t elements = mesh.count_live_elements();
    const auto share = static_cast<std::size_t>(first_share * static_cast<double>(elements) * (1U << (number - 1)));
    const double high = 1 + first_slack / number;
    return {.number = number,
            .count = std::min(elements, std::max(least_per_pass * number, share)),
            .band = {.low = settings.removal ? 1 / high : 0, .high = insertion ? high : DBL_MAX}};
  }

  void run_pass(const pass_plan& pass, progress_node& progress) {
    for (unsigned sweep = 0; sweep < most_sweeps; ++sweep) {
      const double gain = self().sweep(pass, sweep);
      assert(context.holds_invariants());
      ++progress.done;
      const bool pays = gain > pass.worthwhile_gain() || (gain > 1 && mesh.min_quality() < very_poor_quality);
      if (!pays || handler.interrupted()) break;
    }
    self().end_pass();
    progress.done = std::size_t{most_sweeps} * pass.number;
  }

  node_mover<Layout> mover_;
  node_remover<Layout> remover_;
  edge_splitter<Layout> splitter_;
};

}  // namespace vorn::skerra
