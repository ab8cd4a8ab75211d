/*
 * Evens out steep size changes with a queue that takes the worst pair first, once for node metrics
 * and once for a value per triangle. For metrics, a region is renumbered locally, its new nodes
 * are freed, and each change is written straight to the mesh and queues the steep edges around it
 * again. The values per triangle are only ever lowered, and their sum becomes the estimate of the
 * element count. Queued entries are not withdrawn when they go out of date, so both loops check
 * them after popping.
 */
#include "triangle/gradation.h"

#include <numeric>

#include "kernel/arrays/best_first_queue.h"
#include "kernel/metric/interpolation.h"
#include "kernel/metric/reduction.h"
#include "triangle/minimize.h"

namespace vorn::skerra {
namespace {

/// A node that has been changed in one sense is never changed in the other, so the relaxation cannot oscillate.
enum class size_trend : signed char { none = 0, grown = 1, shrunk = -1 };

// Works on places in `nodes`, not on mesh node numbers. All nodes start fixed; those that may
// change must be freed before `run`. The graph and the node list are only referred to and must
// outlive the pass.
class gradation_queue_pass {
 public:
  /// `graph` is over the places in `nodes`.
  gradation_queue_pass(mesh_core_t3& mesh, const csr_graph& graph, std::span<const unsigned> nodes, double limit)
      : mesh_(mesh), graph_(graph), nodes_(nodes), limit_(limit), states_(nodes.size(), fixed), trends_(nodes.size()) {}

  void set_free(unsigned i) { states_[i] = 0; }

  void run() {
    for (unsigned i = 0; i < nodes_.size(); ++i) {
      if (states_[i] == fixed) continue;
      for (const unsigned j : graph_[i])
        if (const double steepness = gradation(i, j); steepness > limit_) queue_.push(steepness, {i, j, 0});
    }

    for (unsigned counter = 0; !queue_.empty();) {
      const auto [i, j, stamp] = queue_.pop().record;
      // An entry is stale if either end has changed since it was queued: with stamp 3 it is
      // dropped once node i bears stamp 5. A fixed j is exempt, as its marker is no stamp and its
      // metric stays as it is.
      if (states_[i] > stamp || (states_[j] > stamp && states_[j] != fixed) || !grade_node_metric(i, j)) continue;
      states_[i] = ++counter;
      for (const unsigned k : graph_[i]) {
        const double steepness = gradation(i, k);
        if (!(steepness > limit_)) continue;
        queue_.push(steepness, {i, k, counter});
        // The edge is queued both ways if both ends are free, since the trend or the fixed
        // neighbours may bar one end from giving way but not the other.
        if (states_[k] != fixed) queue_.push(steepness, {k, i, counter});
      }
    }
  }

 private:
  static constexpr unsigned fixed = no_id;
  static constexpr double least_move = 0.001;

  struct steep_edge {
    unsigned node, neighbor, stamp;
    std::strong_ordering operator<=>(const steep_edge&) const = default;
  };

  const metric& metric_at(unsigned i) const { return mesh_.metrics[nodes_[i]]; }
  point between(unsigned i, unsigned j) const { return mesh_.coords[nodes_[j]] - mesh_.coords[nodes_[i]]; }
  double gradation(unsigned i, unsigned j) const { return metric_gradation(metric_at(i), metric_at(j), between(i, j)); }

  /// The metric of node i, moved by `t` towards that of j in those directions in which that follows the trend.
  std::optional<metric> moved(unsigned i, unsigned j, double t, size_trend trend) const {
    const auto blended = interpolate_metric(t, metric_at(i), metric_at(j));
    if (!blended) return std::nullopt;
    return trend == size_trend::grown ? metric_union(metric_at(i), *blended)
                                      : metric_intersection(metric_at(i), *blended);
  }

  /// The sum of the squared excesses of gradation towards the fixed neighbours.
  double gradation_objective(unsigned i, const std::optional<metric>& tensor) const {
    double sum = 0;
    for (const unsigned k : graph_[i]) {
      if (!tensor || states_[k] != fixed) continue;
      const double excess = metric_gradation(*tensor, metric_at(k), between(i, k)) - limit_;
      // From here on the square would overflow. DBL_MAX stands in for it, and
      // `move_for_fixed_neighbors` then takes the full move without a search.
      if (excess >= std::sqrt(DBL_MAX)) return DBL_MAX;
      if (excess > 0) sum += excess * excess;
    }
    return sum;
  }

  /// The move up to `most` that the fixed neighbours like best; 0 if they like none.
  double move_for_fixed_neighbors(unsigned i, unsigned j, double most, size_trend trend) const {
    if (std::ranges::none_of(graph_[i], [&](unsigned k) { return states_[k] == fixed; })) return most;
    const auto objective = [&](double t) { return gradation_objective(i, moved(i, j, t, trend)); };
    const double unmoved = objective(0);
    // If no fixed neighbour is too steep yet, the node stays where it is, and the edge is left for
    // its other end to mend.
    if (!(unmoved > 0)) return 0;
    if (unmoved >= DBL_MAX) return most;
    constexpr unsigned samples = 6;
    // The samples pick the right valley, the halving then narrows it: with `most` = 0.6 the step
    // is 0.1, and a best sample at 0.3 leaves the bracket 0.2 to 0.4.
    const sample best = minimize_bracketing(objective, minimize_sampled(objective, {0, most}, samples), least_move);
    return best.value < unmoved ? best.t : 0;
  }

  bool grade_node_metric(unsigned i, unsigned j) {
    const double distance = norm(between(i, j));
    const point along = between(i, j) / distance;
    const double own = size_along(along, metric_at(i)), other = size_along(along, metric_at(j));
    const size_trend trend = other > own ? size_trend::grown : size_trend::shrunk;
    const double needed = gradation_weight(own, other, distance, limit_);
    // A needed share that is NaN is refused here too. Returning false leaves the stamp alone and
    // queues nothing, which lets the queue run dry.
    if (!(needed > least_move) || (trends_[i] != size_trend::none && trends_[i] != trend)) return false;

    const double t = move_for_fixed_neighbors(i, j, needed, trend);
    const auto tensor = t > least_move ? moved(i, j, t, trend) : std::nullopt;
    if (!tensor || !(size_ratio(*tensor, metric_at(i)) > 1 + negligible)) return false;
    mesh_.metrics[nodes_[i]] = *tensor;
    trends_[i] = trend;
    return true;
  }

  mesh_core_t3& mesh_;
  const csr_graph& graph_;
  std::span<const unsigned> nodes_;
  double limit_;
  std::vector<unsigned> states_;  // `fixed`, or the stamp of the node's last change
  std::vector<size_trend> trends_;
  best_first_queue<steep_edge> queue_;
};

/// How many equilateral triangles with unit sides in the metric fit into twice that area.
double unit_triangles_in(double twice_area, const metric& m) {
  // An equilateral triangle of side 1 has a doubled area equal to its height, hence the divisor.
  // Size 1/2 in both directions means determinant 16, so the area counts 4 times.
  return m.determinant() > 0 ? twice_area * std::sqrt(m.determinant()) / equilateral_height : 0;
}

}  // namespace

void region_grader::grade_region_metrics(std::span<const unsigned> region, std::span<const unsigned> new_nodes,
                                         const uniform_target& target) {
  // Only added entries are filled with `no_id`; the older ones must have been reset by the
  // previous call.
  global_to_local_.resize(mesh_.node_count(), no_id);
  std::vector<unsigned> nodes;
  std::vector<triangle> triangles;
  for (const unsigned e : region) {
    // The loop renumbers the copy in `triangles`, not the triangle of the mesh.
    for (unsigned& node : triangles.emplace_back(mesh_.connect[e])) {
      if (global_to_local_[node] == no_id) {
        global_to_local_[node] = static_cast<unsigned>(nodes.size());
        nodes.push_back(node);
      }
      node = global_to_local_[node];
    }
  }

  const csr_graph graph = node_graph(triangles, nodes.size());
  gradation_queue_pass pass(mesh_, graph, nodes, target.blend);
  for (const unsigned node : new_nodes) {
    mesh_.metrics[node] = target.tensor;
    if (global_to_local_[node] != no_id) pass.set_free(global_to_local_[node]);
  }
  // The map must be cleared only after `set_free` has used it; the pass itself no longer needs it.
  for (const unsigned node : nodes) global_to_local_[node] = no_id;
  pass.run();
  mesh_.store_qualities(region);
}

void grade_element_sizes(const mesh_core_t3& mesh, double factor, std::vector<double>& values) {
  const auto area = [&](unsigned e) { return twice_area(mesh.coords, mesh.connect[e]); };
  best_first_queue<std::pair<unsigned, unsigned>> queue;
  const auto offer = [&](unsigned dense, unsigned sparse) {
    if (dense == no_id || sparse == no_id || values[dense] == 0 || values[sparse] == 0) return;
    // This is the quotient of the two values per area: 8 against 2 on equal areas gives 4.
    const double ratio = area(sparse) * values[dense] / (values[sparse] * area(dense));
    if (ratio > factor) queue.push(ratio, {dense, sparse});
  };
  for (const unsigned e : mesh.live_elements())
    for (const unsigned other : mesh.neighbors[e]) offer(e, other);
  while (!queue.empty()) {
    const auto [dense, sparse] = queue.pop().record;
    // Computed afresh, as either value may have dropped since the entry was queued. With value 2
    // next door, equal areas and factor 1.6, a value of 8 falls to 3.2.
    const double allowed = area(dense) / area(sparse) * values[sparse] * factor;
    if (!(allowed * (1 + negligible) <= values[dense] && allowed < values[dense])) continue;
    values[dense] = allowed;
    for (const unsigned other : mesh.neighbors[dense])
      if (other != sparse) offer(other, dense);
  }
}

double estimate_element_count(const mesh_core_t3& mesh, const std::optional<uniform_target>& target) {
  constexpr double density_gradation = 1.6;
  std::vector<double> counts(mesh.element_count());
  for (const unsigned e : mesh.live_elements()) {
    const triangle& nodes = mesh.connect[e];
    const site centre = centroid_site(at_corners<3>(mesh.coords, nodes), at_corners<3>(mesh.metrics, nodes));
    counts[e] = unit_triangles_in(twice_area(mesh.coords, nodes), centre.tensor);
  }
  grade_element_sizes(mesh, density_gradation, counts);
  double sum = std::accumulate(counts.begin(), counts.end(), 0.0);
  if (target) {
    const double uniform_count = unit_triangles_in(2 * mesh.area(), target->tensor);
    // The excess over the uniform count fades with the blend: 1000 against 200 stays 1000 at blend
    // 0 and becomes 600 at blend 0.693.
    sum = (sum - uniform_count) * std::exp(-target->blend) + uniform_count;
  }
  // NaN has to be caught first, because `std::max` would pass it on from its first argument.
  return std::isnan(sum) ? HUGE_VAL : std::max(std::nearbyint(sum), static_cast<double>(mesh.count_live_elements()));
}

}  // namespace vorn::skerra
