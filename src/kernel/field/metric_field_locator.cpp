#include "kernel/field/metric_field_locator.h"

#include <array>
#include <cmath>
#include <utility>

#include "kernel/metric/interpolation.h"
#include "kernel/topology/mesh_topology.h"

namespace vorn::skerra {
namespace {

constexpr double nudge = 1e-10;  // of the whole way, to step past a node

}  // namespace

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
  if (walked.end.element == no_id || !walk_segment(walked, b.position, limit)) return sample_segment(a, b, limit);
  if (walked.length <= limit) walked.append_path_point(b);
  return walked.length;
}

std::optional<double> metric_field_locator::trace_segment(point a, point b) {
  if (const auto start = evaluate(a)) {
    path walked{*start};
    const bool through = straight_only() || walk_segment(walked, b, DBL_MAX);
    if (const auto end = through ? evaluate(b, straight_only() ? no_id : walked.end.element) : std::nullopt) {
      walked.append_path_point(*end);
      return walked.length;
    }
    if (straight_only()) return std::nullopt;
  }
  const auto start = find_metric(a);
  const auto end = start ? find_metric(b) : std::nullopt;
  return end ? sample_segment(*start, *end, DBL_MAX) : std::nullopt;
}

/// Where the way leaves the triangle that it is in, or that it ends there.
struct metric_field_locator::exit_point {
  bool arrived = false;
  unsigned local = no_id;  // the edge, unless the way ends here or misses the triangle
  double t = 0;            // along it
  point crossing;
  bool along = false;  // the way runs along the edge, and leaves it at `crossing`
};

/// The edges are tried from a random one, and the one that the way came in by is not tried again. An edge counts only
/// if the way crosses it beyond the last crossing, so that rounding at a node cannot send it back. The crossings are
/// those of `intersect_segments` with the rest of the way; measured from the start of the way instead, and kept
/// multiplied by its squared length, they take no division but one.
metric_field_locator::exit_point metric_field_locator::find_exit(unsigned e, const walk_state& walk) {
  constexpr double arrival = 0.999999999999;
  constexpr std::array<unsigned, 6> cyclic{0, 1, 2, 0, 1, 2};
  const unsigned first = walk_random_.uniform_int(2);
  const triangle& nodes = mesh_.connect[e];
  const point direction = walk.direction();
  std::array<double, 3> side{}, along{};  // of each corner: across the line of the way and along it, times its length
  for (unsigned i = 0; i < 3; ++i) {
    const point offset = mesh_.coords[nodes[i]] - walk.start;
    side[i] = cross(direction, offset);
    along[i] = dot(offset, direction);
  }

  const double rest = squared_norm(direction) - walk.reached;  // of the way, in the measure of `along`
  constexpr exit_point arrived{.arrived = true, .local = no_id, .t = 0, .crossing = {}, .along = false};
  for (unsigned k = first + 1; k <= first + 3; ++k) {
    const unsigned local = cyclic[k], a = cyclic[local + 1], b = cyclic[local + 2];
    if (local == walk.entered) continue;
    const double turn = side[a] - side[b], projection = along[b] - along[a];
    const auto edge = [&] { return segment{mesh_.coords[nodes[a]], mesh_.coords[nodes[b]]}; };
    if (std::abs(turn) > std::abs(projection) * negligible && rest > 0) {
      const double t = side[a] / turn;
      if (!is_within_segment(t)) continue;
      const double ahead = along[a] + t * projection - walk.reached;  // along the rest of the way, as `rest`
      if (ahead > arrival * rest) return arrived;
      if (negligible * rest < ahead && ahead < (1 + negligible) * rest)
        return {.arrived = false, .local = local, .t = t, .crossing = edge().at(t), .along = false};
    } else {
      // Nearly parallel, or the way already at its end: by the book.
      const segment_crossing x = intersect_segments(edge(), {walk.position, walk.target});
      if (!x.within_p) continue;
      if (x.u > arrival) return arrived;
      if (x.within_q && x.u > negligible && walk.progress(x.position) > walk.reached)
        return {.arrived = false, .local = local, .t = x.t, .crossing = x.position, .along = x.collinear};
    }
  }
  return {};
}

/// Where the way touches the rim at a node, or runs along it, it has not left the mesh: it goes on in the live
/// triangle at that node that holds its next stretch. `no_id` if there is none.
unsigned metric_field_locator::live_triangle_onward(unsigned e, const exit_point& exit, const walk_state& walk) const {
  if (!exit.along && !is_near(exit.t, 0) && !is_near(exit.t, 1)) return no_id;
  const edge side = get_local_edge(mesh_.connect[e], exit.local);
  const unsigned node = exit.t < 0.5 ? side.from : side.to;
  const point ahead = exit.crossing + nudge * walk.direction();
  unsigned onward = no_id;
  visit_node_ball(mesh_.connect, mesh_.neighbors, node, e, [&](unsigned around) {
    if (is_live(around) && triangle_contains(at_corners<3>(mesh_.coords, mesh_.connect[around]), ahead, negligible))
      onward = around;
    return onward == no_id;
  });
  return onward;
}

/// Extends the path by every edge that it crosses on its way to the triangle of `target`. False if it leaves the mesh
/// or gets stuck. The path's element changes only where the way crosses an edge.
bool metric_field_locator::walk_segment(path& walked, point target, double limit) {
  walk_state walk{walked.end.position, target, walked.end.position};
  if (walk.target == walk.start) return true;
  unsigned e = walked.end.element;
  if (!is_live(e)) return false;

  bool nudge_allowed = true;
  // A straight way meets each triangle once, and may need a nudge in each: more steps can only be rounding gone round.
  for (std::size_t steps = 0; steps <= 2 * mesh_.connect.size(); ++steps) {
    const exit_point exit = find_exit(e, walk);
    if (exit.arrived) return true;
    std::optional<metric> tensor;
    if (exit.local != no_id) {
      const edge side = get_local_edge(mesh_.connect[e], exit.local);
      tensor = interpolate_metric(exit.t, metrics_[side.from], metrics_[side.to]);
    }
    if (tensor) {
      walk.position = exit.crossing;
      walk.reached = walk.progress(exit.crossing);
      walked.append_path_point({exit.crossing, *tensor});
      if (walked.length >= limit) return true;

      if (const unsigned next = mesh_.neighbors[e][exit.local]; is_live(next)) {
        walk.entered = slot_of(mesh_.neighbors[next], e);
        e = next;
      } else {
        walk.entered = no_id;
        e = live_triangle_onward(e, exit, walk);
      }
      walked.end.element = e;
      nudge_allowed = true;
      if (e == no_id) return false;  // the way leaves the mesh
      continue;
    }
    // The way may only have grazed a node, or rounding has put it beside the triangle: step on and look again.
    if (!std::exchange(nudge_allowed, false)) return false;
    walk.position += nudge * walk.direction();
    walk.reached = walk.progress(walk.position);
    walk.entered = no_id;
    e = mesh_.locate(walk.position, no_id, walk_random_);
    if (e == no_id) return false;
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
