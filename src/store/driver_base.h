// What the triangle mesher and the quad mesher both do: the frame of a run, taking in the nodes, and handing out the
// mesh.
//
// A mesher object serves one run, so it may change its copy of the settings as it goes. It only reads the input
// arrays of its record; the outputs replace them by fresh ones, which leaves the holders of the old ones unharmed.
#pragma once

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "kernel/arrays/array_routines.h"
#include "kernel/field/background_field.h"
#include "kernel/report/message_handler.h"
#include "kernel/report/stopwatch.h"
#include "platform/fennix2d.h"
#include "store/given_mesh.h"
#include "store/job_input.h"
#include "store/mesh_output.h"

namespace vorn::skerra {

/// For each basic mode, the shares of the six phases in the progress of a run.
using run_phase_weights = std::array<std::array<double, 6>, 3>;

/// The weights are exponents and bases of powers, which 0 and 1 would degenerate.
constexpr double clamp_weight(double weight) {
  constexpr double least = 0.01, most = 0.99;
  return weight <= most ? std::max(weight, least) : most;
}

template <class Store, class Mode, class Data>
class driver_base {
 public:
  /// Whether basic mode 0 numbers the input nodes along the boundary while it works.
  bool renumber = true;

 protected:
  using element = typename Store::element;

  static constexpr unsigned initialization_phase = 0, regularization_phase = 4;

  driver_base(const Mode& settings, Data& record, const diagnostic::of_driver& own_texts,
              const run_phase_weights& weights)
      : mode(settings),
        data(record),
        texts(own_texts),
        handler({settings.display_fn, settings.interrupt_fn, settings.user_pointer}, record, settings.progress_start,
                settings.progress_span),
        input(job_input::of(record)),
        input_node_count(static_cast<unsigned>(record.pos.cols())) {
    data.clear_data_out();
    mode.shape_weight = clamp_weight(mode.shape_weight);
    if (mode.boundary_background_flag || !input.background.empty()) mode.uniform_metric = {};
    for (unsigned phase = 0; phase < weights[0].size(); ++phase)
      handler.own_progress().add_phase(mode.basic_mode < weights.size() ? weights[mode.basic_mode][phase] : 0, 1);
  }

  /// The background's field, if there is one.
  metric_field_locator* background_metric() const { return background ? &background->field() : nullptr; }

  /// Runs a step that calls no callback, unless the run has stopped.
  template <class Step>
  void attempt(const diagnostic_text& shortage, Step step) {
    if (!handler.stopped()) handler.guard_memory(shortage, step);
  }

  /// The start of basic mode 0.
  void load_boundary() {
    handler.display(announcement::initialization);
    if (handler.interrupted()) return;
    load_nodes(renumber ? texts.no_memory_for_renumbered_nodes : texts.no_memory_for_nodes);
    if (renumber) renumber_nodes();
    attempt(texts.no_memory_for_metrics, [&] { init_metrics(input.boundary); });
    init_hard_entities(hard_entity_set::sides::recorded);
  }

  void load_nodes(const diagnostic_text& shortage) {
    attempt(shortage, [&] {
      if (!has_finite_coordinates(data, mode.basic_mode)) return handler.fail(diagnostic::coordinates_not_finite);
      mesh.assign_nodes(columns_of<point>(data.pos));
      if (mode.basic_mode != triangulate_mode) given_metrics_ = columns_of<metric>(data.metrics);
    });
  }

  void init_metrics(std::span<const edge> boundary) {
    mesh.metrics = metrics_from_sizes(default_node_sizes(mesh.coords, boundary), given_metrics_);
  }

  void init_hard_entities(hard_entity_set::sides both) {
    if (handler.stopped()) return;
    hard_entity_set& hard = mesh.hard_entities;
    hard.init(input.isolated_nodes, input.boundary, both);
    data.n_hard_nodes_in = hard.node_count();
    data.n_hard_edges_in = static_cast<unsigned>(hard.edges().size() + hard.two_sided_edges().size());
    if (hard.node_count() > mode.nodes_limit) handler.fail(texts.too_many_hard_nodes);
  }

  /// The start of basic mode 1. A clockwise mesh is turned round for the time of the run.
  void load_given_mesh() {
    handler.display(announcement::initialization);
    load_nodes(texts.no_memory_for_nodes);
    init_hard_entities(hard_entity_set::sides::ignored);
    attempt(texts.no_memory_for_elements, [&] {
      if (!link_given_elements()) handler.fail(texts.non_conformal_mesh);
    });
    if (!handler.stopped() && (mode.extract_boundary_flag || input.boundary.empty())) {
      input.boundary = free_edges(mesh.connect, mesh.neighbors);
      data.connectB = matrix_of<unsigned>(input.boundary);
      init_hard_entities(hard_entity_set::sides::ignored);
    }
    attempt(texts.no_memory_for_mesh_metrics, [&] { init_metrics_from_mesh(); });
    if (handler.stopped()) return mesh.discard_elements();

    data.area = fennix2d::area(mesh.coords, mesh.connect);
    reversed_ = !(data.area >= 0);
    if (reversed_) {
      mesh.reverse_orientation();
      data.area = -data.area;
    }
  }

  /// The regularisation of basic mode 1, by the mesher's own `regularize`.
  template <class Regularize>
  void regularize_given_mesh(Regularize regularize) {
    handler.end_phase(initialization_phase);
    const stopwatch timer;
    if (!handler.failed()) {
      handler.display(announcement::regularize_mesh);
      measure_result();
      data.qmin_in = worst_quality();
      regularize();
    }
    handler.end_phase(regularization_phase);
    data.optim_time = timer.seconds();
    if (!handler.failed() && repeats_an_edge(mesh)) reject_mesh(texts.non_conformal_mesh);
    if (handler.failed()) mesh.discard_elements();
    judge_quality(texts.degenerate_given, texts.poor_given);
  }

  /// Those that are no nodes of the mesh and have a metric.
  void register_repulsive_points() {
    std::vector<unsigned> points = input.repulsive_points;
    sort_unique(points);
    std::erase_if(points,
                  [&](unsigned node) { return mesh.is_used(node) || !is_positive_definite(mesh.metrics[node]); });
    if (points.empty()) return;
    box bounds = bounding_box_of_nodes(mesh.coords, points);
    const double side = bounds.larger_extent() > 0 ? bounds.larger_extent()
                                                   : std::max({1.0, std::abs(bounds.min.x), std::abs(bounds.min.y)});
    bounds.extend(bounds.min + point{side, side});
    mesh.node_tree.set_box(bounds);
    for (const unsigned node : points) mesh.node_tree.insert(node);
  }

  void set_background_mesh(background_field::triangulation triangles, metric_field_locator* fallback) {
    background = std::make_unique<background_field>(mesh.coords, mesh.metrics, std::move(triangles), fallback);
  }

  /// Makes the grid that `mapped_grid` builds over the loop the mesh. False, with the store as it was, if it folds.
  template <class MappedGrid>
  bool mesh_structured(const fennix2d::four_sided_loop& loop, MappedGrid mapped_grid) {
    bool meshed = false;
    attempt(texts.no_memory_for_grid, [&] {
      std::vector<point> coords(mesh.coords.begin(), mesh.coords.begin() + input_node_count);
      std::optional<std::vector<element>> grid = mapped_grid(coords, loop);
      if (!grid) return handler.fail(texts.grid_failed);
      data.orientation = orient_grid(coords, *grid);
      if (data.orientation == 0) return;

      std::vector<metric> metrics(mesh.metrics.begin(), mesh.metrics.begin() + input_node_count);
      fennix2d::metrics_struct(coords, loop, metrics);
      for (unsigned node = input_node_count; node < coords.size(); ++node)
        metrics[node] = with_field_metric(background_metric(), {coords[node], metrics[node]}).tensor;
      mesh.assign_nodes(std::move(coords), std::move(metrics));
      std::vector<unsigned> colors(grid->size(), 1);
      mesh.assign_elements(std::move(*grid), std::move(colors));
      mesh.update_qualities();
      data.area = mesh.area();
      meshed = true;
    });
    return meshed;
  }

  /// Sets `qmin` and reports it if it is too low.
  void judge_quality(const diagnostic_text& degenerate, const diagnostic_text& poor) {
    constexpr double poor_quality = 0.01;
    if (handler.failed() || mesh.connect.empty()) return;
    if (replace_lost_metrics()) measure_result();
    data.qmin = worst_quality();
    if (!(data.qmin >= negligible))
      reject_mesh(degenerate);
    else if (data.qmin < poor_quality)
      handler.warn(poor);
  }

  /// The verdict at the end of basic mode 0.
  void judge_generated_mesh() {
    if (!handler.failed()) handler.display(announcement::finalize_mesh);
    judge_quality(texts.degenerate_generated, texts.poor_generated);
    if (handler.failed()) mesh.discard_elements();
  }

  /// Writes the mesh, if there is one, in the host's numbering and orientation.
  void finish_outputs() {
    if (finish_mesh()) write_mesh_outputs(mesh, data);
  }

  /// All of that but the writing. False, with the record saying so, if there is no mesh.
  bool finish_mesh() {
    background.reset();
    data.n_hard_nodes = mesh.hard_entities.node_count();
    data.n_hard_edges = static_cast<unsigned>(mesh.hard_entities.edges().size());
    apply_index_map(data.outside_nodes, new_to_old_);
    if (!mesh.connect.empty()) {
      mesh.free_unused_nodes(input_node_count);
      mesh.compact();
    }
    if (mesh.connect.empty()) {
      write_no_mesh(data);
      return false;
    }

    sort_quads_first(mesh);
    if (mode.edge_histogram_flag && !handler.interrupted()) edge_length_histogram(mesh, data.histogram_QH);
    if (reversed_) mesh.reverse_orientation();
    permute_entries(mesh.coords, new_to_old_);
    permute_entries(mesh.metrics, new_to_old_);
    permute_entries(mesh.ancestors, new_to_old_);
    if (!new_to_old_.empty()) apply_index_map(mesh.connect, new_to_old_);
    return true;
  }

  Mode mode;
  Data& data;
  const diagnostic::of_driver& texts;
  message_handler handler;
  job_input input;
  const unsigned input_node_count;
  Store mesh;
  std::unique_ptr<background_field> background;

 private:
  /// An interrupted run has no error to report: it only gives up its mesh.
  void reject_mesh(const diagnostic_text& reason) {
    if (handler.stopped())
      mesh.discard_elements();
    else
      handler.fail(reason);
  }

  void renumber_nodes() {
    csr_graph graph;
    std::vector<unsigned> old_to_new;
    attempt(texts.no_memory_for_graph, [&] { graph = node_graph(input.boundary, input_node_count); });
    attempt(texts.no_memory_for_numbering, [&] {
      new_to_old_ = renumber_input(graph, input.isolated_nodes);
      old_to_new = identity_map(input_node_count);
      permute_entries(old_to_new, new_to_old_);
      permute_entries(mesh.coords, old_to_new);
      input.renumber(old_to_new);
    });
    attempt(texts.no_memory_for_renumbered_metrics, [&] {
      given_metrics_.resize(input_node_count);
      permute_entries(given_metrics_, old_to_new);
    });
  }

  /// False unless they are a mesh that the optimisers can walk.
  bool link_given_elements() {
    std::vector<unsigned> colors = entries_of(data.colors);
    colors.resize(data.connectM.cols(), 1);
    if (contains(colors, dead_color)) return false;
    return mesh.assign_elements(columns_of<element>(data.connectM), std::move(colors)) && mesh.is_conformal() &&
           has_sound_balls(mesh);
  }

  /// The elements of colour 0 in a given mesh are left alone, but they are part of the result like any other.
  bool is_in_result(unsigned e) const {
    return mesh.is_live(e) || (mode.basic_mode == regularize_mode && mesh.colors[e] == outside_color);
  }

  void measure_result() {
    for (unsigned e = 0; e < mesh.element_count(); ++e)
      if (is_in_result(e)) mesh.qualities[e] = mesh.element_quality(mesh.connect[e]);
  }

  /// 0 without elements.
  double worst_quality() const {
    double least = DBL_MAX;
    for (unsigned e = 0; e < mesh.element_count(); ++e)
      if (is_in_result(e)) {
        if (!std::isfinite(mesh.qualities[e])) return 0;  // an element without a shape
        least = std::min(least, mesh.qualities[e]);
      }
    return least == DBL_MAX ? 0 : least;
  }

  /// Between extreme metrics, interpolation can lose its result to rounding. Such a node gets the size of one of its
  /// edges. True if there was any.
  bool replace_lost_metrics() {
    const auto is_lost = [](const metric& m) { return !(m.m11 > 0 && m.determinant() > DBL_EPSILON * m.m11 * m.m22); };
    bool any = false;
    for (unsigned node = 0; node < mesh.node_count(); ++node) {
      const unsigned e = mesh.ancestors[node];
      if (!is_lost(mesh.metrics[node]) || e == no_id || !is_in_result(e)) continue;
      const unsigned next = corner(mesh.connect[e], slot_of(mesh.connect[e], node) + 1);
      mesh.metrics[node] = metric::isotropic(norm(mesh.coords[next] - mesh.coords[node]));
      any = true;
    }
    return any;
  }

  void init_metrics_from_mesh() {
    mesh.metrics = metrics_from_sizes(mean_edge_lengths(mesh), given_metrics_);
    release(given_metrics_);
  }

  /// Turns the grid counter-clockwise. 1 if it was so, -1 if it was not, 0 if it folds.
  static int orient_grid(std::span<const point> coords, std::vector<element>& grid) {
    const bool clockwise = shape_quality(coords, grid[0]) < 0;
    if (clockwise) fennix2d::flip(grid);
    if (!std::ranges::all_of(grid, [&](const element& e) { return shape_quality(coords, e) > negligible; })) return 0;
    return clockwise ? -1 : 1;
  }

  std::vector<metric> given_metrics_;
  std::vector<unsigned> new_to_old_;  // empty unless the nodes were renumbered
  bool reversed_ = false;
};

}  // namespace vorn::skerra
