#include "delaunay/delaunay_cavity.h"

#include <cassert>

#include "kernel/arrays/array_routines.h"

namespace vorn::skerra {

double incircle_distance(const mesh_core_t3& mesh, const triangle& nodes, unsigned node) {
  const point origin = mesh.coords[nodes[0]];
  const point u = mesh.coords[nodes[1]] - origin, v = mesh.coords[nodes[2]] - origin, w = mesh.coords[node] - origin;
  const double area = cross(u, v);
  if (!(area > 0)) return 0;  // a flat triangle has no right to stay
  const double along_u = cross(w, v) / area, along_v = cross(u, w) / area;

  // 1 + (power of the point) / (radius squared), with radius = abc / (4 area).
  const auto squared_distance_by = [&](double determinant, auto squared_length) {
    const double uu = squared_length(u), vv = squared_length(v);
    const double power = squared_length(w) - along_u * uu - along_v * vv;
    return std::max(0.0, 1 + power * (4 * area * determinant * area / (vv * squared_length(u - v)) / uu));
  };
  const auto squared_distance_in = [&](const metric& given) {
    const metric m = given.or_euclidean();
    return squared_distance_by(m.determinant(), [&](point chord) { return m.squared_length(chord); });
  };
  const auto fourth_power = [](double x) { return (x * x) * (x * x); };

  const metric& own = mesh.metrics[node];
  const metric &a = mesh.metrics[nodes[0]], &b = mesh.metrics[nodes[1]], &c = mesh.metrics[nodes[2]];
  if (all_isotropic(own, a, b, c)) return fourth_power(squared_distance_by(1, squared_norm));
  if (a == own && b == own && c == own) return fourth_power(squared_distance_in(own));
  return squared_distance_in(own) * squared_distance_in(a) * squared_distance_in(b) * squared_distance_in(c);
}

bool delaunay_cavity::build_cavity(unsigned node, unsigned seed, hard_edges rule) {
  node_ = node;
  elements_.clear();
  if (seed >= mesh_.element_count() || mesh_.colors[seed] == dead_color) return false;
  grow_from(seed);
  return correct(rule);
}

void delaunay_cavity::grow_from(unsigned seed) {
  constexpr double on_circle = 1 + 8 * 1e-11;  // a tolerance of 1e-11, to the eighth power like the distance
  members_.advance(mesh_.element_count());
  members_.mark(seed);
  elements_.push_back(seed);
  refused_.clear();
  for (std::size_t next = 0; next < elements_.size(); ++next) {
    for (const unsigned other : mesh_.neighbors[elements_[next]]) {
      if (other == no_id || !members_.mark(other)) continue;
      const bool beyond = incircle_distance(mesh_, mesh_.connect[other], node_) >= on_circle;
      (beyond ? refused_ : elements_).push_back(other);
    }
  }
  for (const unsigned e : refused_) members_.unmark(e);
  std::sort(elements_.begin(), elements_.end());
}

/// Outside the Euclidean case, and inside it by rounding, a cavity may hide a part of its rim or enclose a node.
bool delaunay_cavity::correct(hard_edges rule) {
  collect_boundary();
  if (rule == hard_edges::respected) cut_at_hard_edges();
  for (;;) {
    shrink_to_visible();
    const unsigned inner_node = find_inner_node();
    if (inner_node == no_id) return !elements_.empty();
    const unsigned dropped = element_to_drop(inner_node);
    if (dropped == no_id) return false;
    members_.unmark(dropped);
    collect_boundary();
  }
}

/// Also forgets the elements that have been unmarked.
void delaunay_cavity::collect_boundary() {
  std::erase_if(elements_, [&](unsigned e) { return !members_.marked(e); });
  boundary_.clear();
  for (const unsigned e : elements_) {
    for (unsigned i = 0; i < 3; ++i)
      if (const unsigned other = mesh_.neighbors[e][i]; other == no_id || !members_.marked(other))
        boundary_.push_back({{e, i}, mesh_.nodes_at({e, i})});
  }
}

/// A hard edge inside the cavity becomes rim on both its sides. The node can only see one of them.
void delaunay_cavity::cut_at_hard_edges() {
  for (const unsigned e : elements_) {
    for (unsigned i = 0; i < 3; ++i) {
      const unsigned other = mesh_.neighbors[e][i];
      const edge side = mesh_.nodes_at({e, i});
      if (other > e || !members_.marked(other) || !mesh_.hard_entities.has_edge(side)) continue;
      boundary_.push_back({{e, i}, side});
      boundary_.push_back({mesh_.twin({e, i}), side.reversed()});
    }
  }
}

void delaunay_cavity::shrink_to_visible() {
  for (;;) {
    bool all_visible = true;
    for (face& f : boundary_) {
      f.quality = mesh_.element_quality({node_, f.nodes.from, f.nodes.to});
      if (f.quality > negligible) continue;
      members_.unmark(f.side.element);
      all_visible = false;
    }
    if (all_visible) return;
    collect_boundary();
  }
}

unsigned delaunay_cavity::find_inner_node() {
  if (boundary_.size() == elements_.size() + 2) return no_id;  // Euler's formula for a disc without one
  rim_nodes_.advance(mesh_.node_count());
  for (const face& f : boundary_) rim_nodes_.mark(f.nodes.from);
  // An inner node lies in three elements at least, so the first two need no look.
  for (std::size_t k = 2; k < elements_.size(); ++k)
    for (unsigned i = 3; i-- > 0;)
      if (const unsigned node = mesh_.connect[elements_[k]][i]; !rim_nodes_.marked(node)) return node;
  return no_id;
}

/// Of the elements at the inner node that do not contain the new one, the last with the most edges on the rim.
unsigned delaunay_cavity::element_to_drop(unsigned inner_node) const {
  unsigned chosen = no_id;
  std::ptrdiff_t most = 0;
  for (const unsigned e : elements_) {
    if (!holds(mesh_.connect[e], inner_node)) continue;
    const auto weights = barycentric_T3(at_corners<3>(mesh_.coords, mesh_.connect[e]), mesh_.coords[node_]);
    if (weights && weights->most_negative() >= -negligible) continue;
    const auto on_rim = std::ranges::count(boundary_, e, [](const face& f) { return f.side.element; });
    if (on_rim < most) continue;
    most = on_rim;
    chosen = e;
  }
  return chosen;
}

std::span<const unsigned> delaunay_cavity::fill_cavity() {
  assert(boundary_.size() == elements_.size() + 2);
  for (face& f : boundary_)
    if (mesh_.across(f.side) != no_id) f.outer = mesh_.twin(f.side);
  while (elements_.size() < boundary_.size()) elements_.push_back(mesh_.add_element({}, mesh_.colors[elements_[0]], 0));

  for (std::size_t j = 0; j < boundary_.size(); ++j) {
    const face& f = boundary_[j];
    const unsigned e = elements_[j];
    mesh_.connect[e] = {node_, f.nodes.from, f.nodes.to};
    mesh_.qualities[e] = f.quality;
    mesh_.element_stamps[e] = mesh_.generation;
    mesh_.neighbors[e][0] = f.outer.element;
    if (f.outer.element != no_id) mesh_.neighbors[f.outer.element][f.outer.local] = e;
    mesh_.ancestors[f.nodes.from] = e;
  }
  // Each node of the rim now names the triangle that starts at it, which is the next one of the fan.
  for (const unsigned e : elements_) {
    const unsigned next = mesh_.ancestors[mesh_.connect[e][2]];
    mesh_.neighbors[e][1] = next;
    mesh_.neighbors[next][2] = e;
  }
  for (const unsigned e : elements_)
    for (const unsigned node : mesh_.connect[e]) mesh_.ancestors[node] = e;
  return elements_;
}

}  // namespace vorn::skerra
