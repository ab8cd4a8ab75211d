// Cuts each coarse element into quadrilaterals. At the boundary, where a middle node lies off its edge and the
// regular split may be poor or folded, other patterns compete with it.

#include "kernel/arrays/array_routines.h"
#include "kernel/metric/interpolation.h"
#include "quad/all_quad_converter.h"

namespace vorn::skerra {
namespace {

template <class Ring>
mixed_element four_from(const Ring& ring, unsigned first) {
  return {ring.cyclic(first), ring.cyclic(first + 1), ring.cyclic(first + 2), ring.cyclic(first + 3)};
}

}  // namespace

bool all_quad_converter::split_elements_into_quads() {
  const unsigned coarse_count = mesh_.element_count();
  std::vector<mixed_element> quads;
  std::vector<unsigned> colors;
  quads.reserve(mesh_.connect.capacity());
  colors.reserve(quads.capacity());
  quads.resize(coarse_count);
  colors = mesh_.colors;
  for (unsigned e = 0; e < coarse_count; ++e) {
    const split_pattern pattern = split_element(e);
    quads[e] = pattern.quads[0];
    quads.insert(quads.end(), pattern.quads.begin() + 1, pattern.quads.end());
    colors.resize(quads.size(), mesh_.colors[e]);
  }
  unsigned last_color = std::ranges::max(colors);
  for (const mixed_element& quad : fill_quads_) {
    quads.push_back(quad);
    colors.push_back(++last_color);
  }
  release(side_nodes_, centre_nodes_);
  return mesh_.assign_elements(std::move(quads), std::move(colors)) && mesh_.is_conformal();
}

all_quad_converter::ring_nodes all_quad_converter::ring_of(unsigned e) const {
  const mixed_element& nodes = mesh_.connect[e];
  ring_nodes ring;
  for (unsigned i = 0; i < corners(nodes); ++i) {
    ring.push_back(nodes[i]);
    ring.push_back(side_nodes_[e][edge_leaving(nodes, i)]);
  }
  return ring;
}

all_quad_converter::split_pattern all_quad_converter::split_element(unsigned e) {
  constexpr double good_quality = 0.5;
  const ring_nodes ring = ring_of(e);
  const unsigned centre = centre_nodes_[e];
  split_pattern regular;
  bool on_boundary = false;
  for (unsigned k = 0; k < ring.size(); k += 2) {
    regular.quads.push_back({ring[k], ring[k + 1], centre, ring.cyclic(k + ring.size() - 1)});
    on_boundary |= mesh_.is_hard_node(ring[k + 1]);
  }
  if (!on_boundary) return regular;
  regular.quality = mesh_.min_node_metric_quality(regular.quads);
  if (regular.quality > good_quality) return regular;

  // A hard centre must stay, which rules out the patterns that do without it.
  const bool may_drop_centre = !mesh_.is_hard_node(centre);
  split_pattern best = may_drop_centre ? best_without_centre(ring) : split_pattern{};
  if (best.quality > good_quality) return best;
  if (ring.size() == 8 || may_drop_centre) {
    const split_pattern richer = ring.size() == 8 ? improve_quad_split(ring, centre) : improve_triangle_split(ring);
    if (richer.quality > best.quality) best = richer;
  }
  return !best.quads.empty() && best.quality > regular.quality ? best : regular;
}

void all_quad_converter::offer(const static_vector<mixed_element, 6>& quads, split_pattern& best) const {
  if (const double quality = mesh_.min_node_metric_quality(quads); quality > best.quality) best = {quads, quality};
}

/// A hexagon is cut along one of its three long diagonals; an octagon first gives up a quadrilateral to become one.
all_quad_converter::split_pattern all_quad_converter::best_without_centre(const ring_nodes& ring) const {
  split_pattern best;
  if (ring.size() == 6) {
    for (unsigned u = 0; u < 3; ++u) offer({four_from(ring, u), four_from(ring, u + 3)}, best);
    return best;
  }
  for (unsigned t = 0; t < 5; ++t) {
    ring_nodes hexagon;
    for (unsigned k = 3; k <= 8; ++k) hexagon.push_back(ring.cyclic(t + k));
    for (unsigned u = 0; u < 3; ++u)
      offer({four_from(ring, t), four_from(hexagon, u), four_from(hexagon, u + 3)}, best);
  }
  return best;
}

/// The element is cut along a diagonal through its centre, and each half split like a triangle.
all_quad_converter::split_pattern all_quad_converter::improve_quad_split(const ring_nodes& ring, unsigned centre) {
  split_pattern best;
  for (const unsigned first_apex : {2U, 4U}) {
    static_vector<mixed_element, 6> quads;
    for (const unsigned apex : {first_apex, first_apex + 4}) {
      const auto at = [&](unsigned k) { return ring.cyclic(apex - 2 + k); };
      const unsigned inner = triangle_centre_node({at(1), at(3), centre});
      quads.push_back({at(0), at(1), inner, centre});
      quads.push_back({at(2), at(3), inner, at(1)});
      quads.push_back({at(4), centre, inner, at(3)});
    }
    offer(quads, best);
  }
  return best;
}

/* Two new nodes in a row, in place of the centre. Each side takes its turn as 0-1-2, which gets a quadrilateral to
 * itself and so must bulge outwards.
 *
 *            4
 *           / \
 *          5   3
 *         / \ / \
 *        /   y2  \
 *       /    |    \
 *      /  _.-y1-._ \
 *     0 -'        `-2
 *      `-.__ 1 __.-'
 */
all_quad_converter::split_pattern all_quad_converter::improve_triangle_split(const ring_nodes& ring) {
  split_pattern best;
  for (const unsigned first : {0U, 2U, 4U}) {
    const auto at = [&](unsigned k) { return ring.cyclic(first + k); };
    const mixed_element trapezium{at(0), at(2), at(3), at(5)};
    const unsigned y1 = node_in_quad(trapezium, {0, -1.0 / 3}), y2 = node_in_quad(trapezium, {0, 1.0 / 3});
    offer({{at(0), at(1), at(2), y1}, {at(2), at(3), y2, y1}, {at(4), at(5), y2, at(3)}, {at(0), y1, y2, at(5)}}, best);
  }
  return best;
}

unsigned all_quad_converter::triangle_centre_node(const triangle& nodes) {
  static_vector<site, 4> middles;
  for (unsigned i = 0; i < 3; ++i) middles.push_back(metric_midpoint({nodes[i], corner(nodes, i + 1)}));
  return mesh_.add_node(centre_of(make_triangle<mixed_element>(nodes[0], nodes[1], nodes[2]), middles));
}

unsigned all_quad_converter::node_in_quad(const mixed_element& quad, point at) {
  const metric tensor = interpolate_metric_Q4(at_corners<4>(mesh_.metrics, quad), at).value_or(metric{});
  return mesh_.add_node(with_field_metric(field_, {bilinear_point_Q4(at_corners<4>(mesh_.coords, quad), at), tensor}));
}

}  // namespace vorn::skerra
