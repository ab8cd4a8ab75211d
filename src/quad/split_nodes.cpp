// The nodes of the all-quad split, fixed before any element is touched so that neighbours share them.

#include "kernel/arrays/array_routines.h"
#include "kernel/metric/interpolation.h"
#include "quad/all_quad_converter.h"

namespace vorn::skerra {
namespace {

/// The one element that the ball of `node` makes, if that is three or four triangles and no hard edge ends at it.
std::optional<mixed_element> merged_ball(const mesh_core_q4& mesh, unsigned node, std::span<const unsigned> ball) {
  if (ball.size() != 3 && ball.size() != 4) return std::nullopt;
  auto outline = filled_with<mixed_element>(no_id);
  for (unsigned k = 0; k < ball.size(); ++k) {
    const mixed_element& nodes = mesh.connect[ball[k]];
    outline[k] = corner(nodes, slot_of(nodes, node) + 1);
    if (is_quad(nodes) || mesh.hard_entities.has_edge({node, outline[k]})) return std::nullopt;
  }
  return outline;
}

}  // namespace

std::vector<hard_centre> group_leftover_triangles(mesh_core_q4& mesh) {
  std::vector<hard_centre> centres;
  std::vector<bool> has_centre(mesh.element_count());
  std::vector<unsigned> ball;
  for (const unsigned e : mesh.live_elements()) {
    for (unsigned i = 0; i < 3 && !is_quad(mesh.connect[e]) && !has_centre[e]; ++i) {
      const unsigned node = mesh.connect[e][i];
      // A ball is only merged from an element whose two neighbours in it have had their turn.
      if (!mesh.is_hard_node(node) || mesh.neighbors[e][(i + 1) % 3] > e || mesh.neighbors[e][(i + 2) % 3] > e)
        continue;
      if (!mesh.collect_ball(node, e, ball) ||
          std::ranges::any_of(ball, [&](unsigned other) { return has_centre[other]; }))
        continue;
      const auto merged = merged_ball(mesh, node, ball);
      if (!merged || mesh.merge_elements(ball, *merged, 0).empty()) continue;
      has_centre[e] = true;
      centres.push_back({e, node});
    }
  }
  const std::vector<unsigned> map = mesh.compact_elements();
  for (hard_centre& centre : centres) apply_index_map(centre.element, map);
  return centres;
}

bool all_quad_converter::pair_triangles(std::span<const hard_centre> centres, std::span<const edge> rim) {
  for (std::size_t j = 0; j < boundary_.edges.size(); ++j) {
    const unsigned middle = boundary_.middle_nodes[j];
    if (boundary_middles_.insert(boundary_.edges[j], middle).first.value != middle) return false;
  }
  if (!reroute_pairs(rim)) return false;
  for (const unsigned node : boundary_.middle_nodes) middle_targets_.push_back(mesh_.coords[node]);
  // Four elements for one, and nearly as many nodes, with a margin for what the optimiser will add.
  const std::size_t room = std::size_t{mesh_.element_count()} * 17 / 4;
  mesh_.reserve(mesh_.node_count() + room, room);
  traverse_elements();
  register_elements(centres);
  return true;
}

/// A loop of four edges has become one coarse edge, given both ways with two middle nodes. Each of the two elements
/// at it must get the node on its own side. Unless the loop is part of the rim, it is a subdomain and is filled.
bool all_quad_converter::reroute_pairs(std::span<const edge> rim) {
  edge_set handled;
  for (const edge coarse : boundary_.edges) {
    const unsigned first = boundary_middle(coarse), second = boundary_middle(coarse.reversed());
    if (first == second || !handled.insert(coarse).second) continue;
    const double turn = shape_quality(mesh_.coords, triangle{coarse.from, first, second});
    if (std::abs(turn) < negligible) return false;
    const unsigned left = turn > 0 ? second : first, right = turn > 0 ? first : second;
    boundary_middles_.insert(coarse).first.value = left;
    boundary_middles_.insert(coarse.reversed()).first.value = right;
    if (!std::binary_search(rim.begin(), rim.end(), edge{coarse.from, left}))
      fill_quads_.push_back({coarse.from, right, coarse.to, left});
  }
  return true;
}

/// `no_id` unless the side is a coarse boundary edge, in either direction.
unsigned all_quad_converter::boundary_middle(edge side) const {
  if (!mesh_.is_hard_node(side.from) || !mesh_.is_hard_node(side.to)) return no_id;
  const auto* found = boundary_middles_.find(side);
  if (found == nullptr) found = boundary_middles_.find(side.reversed());
  return found == nullptr ? no_id : found->value;
}

site all_quad_converter::metric_midpoint(edge side) const {
  const site from = mesh_.site_of(side.from), to = mesh_.site_of(side.to);
  return with_field_metric(
      field_, metric_point_on_edge(from, to, 0.5).value_or(site{edge_midpoint(from.position, to.position), {}}));
}

unsigned all_quad_converter::mid_edge_node(edge_ref side) {
  const edge ends = mesh_.nodes_at(side);
  if (const unsigned node = boundary_middle(ends); node != no_id) {
    if (is_zero_metric(mesh_.metrics[node])) {
      const metric between =
          interpolate_metric(0.5, mesh_.metrics[ends.from], mesh_.metrics[ends.to]).value_or(metric{});
      mesh_.place(node, with_field_metric(field_, {mesh_.coords[node], between}));
    }
    return node;
  }
  if (mesh_.across(side) > side.element) return mesh_.add_node(metric_midpoint(ends));
  const edge_ref other = mesh_.twin(side);
  return side_nodes_[other.element][other.local];
}

/// Each inner edge gets its node from the first of its elements. The order of the sides fixes the numbering.
void all_quad_converter::traverse_elements() {
  side_nodes_.resize(mesh_.element_count());
  for (unsigned e = 0; e < mesh_.element_count(); ++e) {
    std::array<unsigned, 4> order{3, 2, 1, 0};
    if (!is_quad(mesh_.connect[e])) {
      const auto done = [&](unsigned i) { return mesh_.neighbors[e][i] < e || mesh_.neighbors[e][i] == no_id; };
      const unsigned first = done(1) ? 1 : 0;
      order = {first, first + 1, (first + 2) % 3, no_id};
    }
    for (const unsigned i : order)
      if (i != no_id) side_nodes_[e][i] = mid_edge_node({e, i});
  }
}

/// The mean of the middles of the sides, which are given from corner 0 on.
site all_quad_converter::centre_of(const mixed_element& nodes, const static_vector<site, 4>& middles) const {
  const auto lowest = static_cast<unsigned>(std::ranges::min_element(nodes) - nodes.begin());
  std::array<point, 4> positions;
  std::array<metric, 4> metrics;
  for (unsigned k = 0; k < middles.size(); ++k) {
    positions[k] = middles.cyclic(lowest + k).position;
    metrics[k] = middles.cyclic(lowest + k).tensor;
  }
  if (is_quad(nodes)) return with_field_metric(field_, centroid_site(positions, metrics));
  constexpr triangle three{0, 1, 2};
  return with_field_metric(field_, centroid_site(at_corners<3>(positions, three), at_corners<3>(metrics, three)));
}

void all_quad_converter::register_elements(std::span<const hard_centre> centres) {
  centre_nodes_.assign(mesh_.element_count(), no_id);
  for (const hard_centre& centre : centres) centre_nodes_[centre.element] = centre.node;
  for (unsigned e = 0; e < mesh_.element_count(); ++e) {
    if (centre_nodes_[e] != no_id) continue;
    const ring_nodes ring = ring_of(e);
    static_vector<site, 4> middles;
    for (unsigned k = 0; k < ring.size(); k += 2) {
      site middle = mesh_.site_of(ring[k + 1]);
      // A skipped node may lie well off its coarse edge, even beyond the element.
      if (mesh_.is_hard_node(ring[k + 1]))
        middle.position = edge_midpoint(mesh_.coords[ring[k]], mesh_.coords[ring.cyclic(k + 2)]);
      middles.push_back(middle);
    }
    centre_nodes_[e] = mesh_.add_node(centre_of(mesh_.connect[e], middles));
  }
}

void all_quad_converter::place_middle_nodes(double t) {
  for (std::size_t j = 0; j < middle_targets_.size(); ++j) {
    const point straight = edge_midpoint(mesh_.coords[boundary_.edges[j].from], mesh_.coords[boundary_.edges[j].to]);
    mesh_.coords[boundary_.middle_nodes[j]] = t == 1 ? middle_targets_[j] : (1 - t) * straight + t * middle_targets_[j];
  }
}

}  // namespace vorn::skerra
