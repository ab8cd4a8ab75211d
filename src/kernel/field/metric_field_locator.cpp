#include "kernel/field/metric_field_locator.h"

#include <array>
#include <cmath>
#include <utility>

#include "kernel/metric/interpolation.h"
#include "kernel/topology/mesh_topology.h"

namespace vorn::skerra {

std::optional<field_site> metric_field_locator::evaluate(point x, unsigned hint) {
  unsigned e = mesh_.locate(x, hint, lookup_random_);
  if (e != no_id && !is_live(e)) e = live_triangle_beside(x, e);
  if (e == no_id) return std::nullopt;
  const triangle& nodes = mesh_.connect[e];
  const auto weights = barycentric_T3(at_corners<3>(mesh_.coords, nodes), x);
  const auto tensor = weights ? interpolate_metric_T3(at_corners<3>(metrics_, nodes), *weights) : std::nullopt;
  if (!tensor) return std::nullopt;
  return field_site{{x, *tensor}, e};
}

/// A point on the rim of the outside triangle `e` may lie on that of a live one as well.
unsigned metric_field_locator::live_triangle_beside(point x, unsigned e) {
  const auto weights = barycentric_T3(at_corners<3>(mesh_.coords, mesh_.connect[e]), x);
  if (weights && weights->most_negative() >= negligible) return no_id;
  for (const unsigned node : mesh_.connect[e]) {
    unsigned found = no_id;
    visit_node_ball(mesh_.connect, mesh_.neighbors, node, mesh_.ancestors[node], [&](unsigned start) {
      found = mesh_.walk_to_point(x, start, lookup_random_);
      return !is_live(found);
    });
    if (is_live(found)) return found;
  }
  return no_id;
}

std::optional<field_site> metric_field_locator::find_metric(point x, unsigned hint) {
  auto found = evaluate(x, hint);
  if (found || fallback_ == nullptr) return found;
  found = fallback_->find_metric(x);
  if (found) found->element = no_id;  // a triangle of another mesh is no hint here
  return found;
}

std::optional<double> metric_field_locator::trace_across_triangles(const field_site& a, const field_site& b,
                                                                   double limit) {
  path walked{a};
  if (a.element == no_id) walked.end.element = locate(a.position);
  if (!walk_segment(walked, b.position, limit)) return sample_segment(a, b, limit);
  if (walked.length <= limit) walked.append_path_point(b);
  return walked.length;
}

std::optional<double> metric_field_locator::trace_segment(point a, point b) {
  if (const auto start = evaluate(a)) {
    path walked{*start};
    if (straight_only() || walk_segment(walked, b, DBL_MAX)) {
      if (const auto end = evaluate(b, straight_only() ? no_id : walked.end.element)) {
        walked.append_path_point(*end);
        return walked.length;
      }
    }
  }
  const auto start = find_metric(a), end = find_metric(b);
  return start && end ? sample_segment(*start, *end, DBL_MAX) : std::nullopt;
}

/// Where a line leaves a triangle.
struct metric_field_locator::exit_point {
  unsigned local = no_id;  // the edge, unless the line misses the triangle
  double t = 0;            // along it
};

/// The line leaves through the edge that runs from its right to its left. Each node is judged the same from every
/// triangle, so a line through a node turns round it, and never back.
metric_field_locator::exit_point metric_field_locator::find_exit(unsigned e, const segment& way) const {
  std::array<double, 3> to_the_left{};
  for (unsigned i = 0; i < 3; ++i) {
    const point along = way.direction(), to_node = mesh_.coords[mesh_.connect[e][i]] - way.start;
    // Rounding must not put a line that runs along an edge beside its triangle.
    const double rounding = negligible * (squared_norm(along) + std::abs(dot(along, to_node)));
    if (const double side = cross(along, to_node); std::abs(side) > rounding) to_the_left[i] = side;
  }
  for (unsigned local = 0; local < 3; ++local) {
    const double from = to_the_left[(local + 1) % 3], to = to_the_left[(local + 2) % 3];
    if (from <= 0 && to >= 0 && from < to) return {local, from / (from - to)};
  }
  return {};
}

/// Extends the path by every edge that it crosses on its way to the triangle of `target`. False if it leaves the mesh
/// or gets stuck.
bool metric_field_locator::walk_segment(path& walked, point target, double limit) {
  constexpr double nudge = 1e-10;
  const segment way{walked.end.position, target};
  const double whole = squared_norm(way.direction());
  unsigned& e = walked.end.element;
  if (e != no_id && whole == 0) return true;

  double reached = 0;  // the share of the way
  bool nudge_allowed = true;
  for (std::size_t steps = 0; is_live(e) && steps <= 2 * mesh_.connect.size(); ++steps) {
    const exit_point exit = find_exit(e, way);
    if (exit.local != no_id) {
      const edge side = get_local_edge(mesh_.connect[e], exit.local);
      const point crossing = segment{mesh_.coords[side.from], mesh_.coords[side.to]}.at(exit.t);
      const double share = dot(crossing - way.start, way.direction()) / whole;
      if (share > 1 - negligible) return true;
      if (share > reached + negligible) {
        const auto tensor = interpolate_metric(exit.t, metrics_[side.from], metrics_[side.to]);
        if (!tensor) return false;
        walked.append_path_point({crossing, *tensor});
        if (walked.length >= limit) return true;
        reached = share;
        nudge_allowed = true;
      }
      if (const unsigned next = mesh_.neighbors[e][exit.local]; is_live(next)) {
        e = next;
        continue;
      }
    }
    // The way may only have grazed the rim, or rounding has put it beside the triangle: step on and look again.
    if (!std::exchange(nudge_allowed, false)) return false;
    reached += nudge;
    const auto beyond = evaluate(way.at(reached));
    e = beyond ? beyond->element : no_id;
  }
  return false;
}

/// The length by about two samples to the unit, for a segment that cannot be walked.
std::optional<double> metric_field_locator::sample_segment(const site& a, const site& b, double limit) {
  constexpr double most_units = 256;  // one tiny size at an end must not make the sampling endless
  const double pieces = 2 * std::min(most_units, std::max(1.0, std::trunc(metric_edge_length(a, b))));
  const segment way{a.position, b.position};
  path sampled{{a}};
  for (unsigned j = 1; j <= pieces && sampled.length <= limit; ++j) {
    const double t = j / pieces;
    const auto sample = find_metric(t < 1 ? way.at(t) : way.end);
    if (!sample) return std::nullopt;
    sampled.append_path_point(*sample);
  }
  return sampled.length;
}

}  // namespace vorn::skerra
