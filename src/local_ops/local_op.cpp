/*
 * Works out what a local change of a quad-dominant mesh removes and what it puts in the hole. The
 * elements to be removed are gathered first; their outline becomes a counter-clockwise ring of
 * nodes, with the edges that vanish inside it. The site of a new node and the new elements are
 * then read from the ring by position alone, so each outline routine must start its ring exactly
 * where its drawing has node 0. An empty patch or an empty optional means that the change is
 * impossible here.
 */
#include "local_ops/local_op.h"

#include "kernel/arrays/array_routines.h"
#include "kernel/metric/interpolation.h"

namespace vorn::skerra {
namespace {

/// The corner of the triangle across `side` that is not on it.
unsigned apex_across(const mesh_core_q4& mesh, edge_ref side) {
  // In a triangle the local edge has the number of the corner opposite, so the twin's `local` is
  // also the apex. The side must have a triangle across it.
  const edge_ref other = mesh.twin(side);
  return mesh.connect[other.element][other.local];
}

/// Walks along `count` sides of a quadrilateral from side `first`, and round the triangles on those that are `opened`.
void trace_sides(const mesh_core_q4& mesh, edge_ref first, unsigned count, std::initializer_list<unsigned> opened,
                 old_configuration& old) {
  for (unsigned k = 0; k < count; ++k) {
    // The remainder lets callers pass `local + 1` unwrapped, and `opened` is compared with the
    // wrapped number. The end of the last side is not added; it belongs to whatever continues the
    // ring.
    const edge_ref side{first.element, (first.local + k) % 4};
    old.ring.push_back(mesh.nodes_at(side).from);
    if (!contains(opened, side.local)) continue;
    old.ring.push_back(apex_across(mesh, side));
    old.inner_edges.push_back(mesh.nodes_at(side));
  }
}

//    3 --- 2        3 --- 2
//    | \   |        |     |
//    |   \ |   ->   |     |
//    0 --- 1        0 --- 1
old_configuration triangle_pair(const mesh_core_q4& mesh, edge_ref side) {
  // For a triangle 5, 6, 7 with side 0 shared and apex 8 across, the ring is 5, 6, 8, 7, and the
  // edge 6-7 vanishes.
  const edge shared = mesh.nodes_at(side);
  return {{mesh.connect[side.element][side.local], shared.from, apex_across(mesh, side), shared.to}, {shared}};
}

//    3 --- 2        3 --- 2          With one quadrilateral in the ball the outline is a pentagon, and starts at that
//    | \ / |        |     |          one's corner opposite p.
//    |  p  |   ->   |     |
//    | / \ |        |     |
//    0 --- 1        0 --- 1
old_configuration around_node(const mesh_core_q4& mesh, unsigned node, const patch& ball) {
  old_configuration old;
  for (const unsigned e : ball) {
    const mixed_element& nodes = mesh.connect[e];
    const unsigned at = slot_of(nodes, node);
    // The last corner of an element is the first of the next one counter-clockwise, so each
    // element adds only its own spoke and leaves its last corner out.
    old.inner_edges.push_back({node, corner(nodes, at + 1)});
    old.ring.push_back(corner(nodes, at + 1));
    if (is_quad(nodes)) old.ring.push_back(corner(nodes, at + 2));
  }
  // A quadrilateral in front has added its corner after p and then the one opposite; one step
  // brings the opposite corner to position 0.
  if (is_quad(mesh.connect[ball[0]])) std::rotate(old.ring.begin(), old.ring.begin() + 1, old.ring.end());
  return old;
}

//    3 --- 2
//    |     |
//    4 --- 1   ->   the best of five
//     \   /
//       0
old_configuration pentagon(const mesh_core_q4& mesh, edge_ref side) {
  old_configuration old;
  trace_sides(mesh, side, 4, {side.local}, old);
  // The trace gives the side's start and then the apex; the turn puts the apex at 0.
  std::rotate(old.ring.begin(), old.ring.begin() + 1, old.ring.end());
  return old;
}

//       4                                    4
//     /   \                                / | \        The triangles may also stand on adjacent sides, and the
//    5 --- 3                              5  |  3       spokes may also go to 1, 3 and 5.
//    |     |   ->   the best of 18, or    |  c  |
//    |     |                              | / \ |
//    0 --- 2                              0     2
//     \   /                                \   /
//       1                                    1
old_configuration hexagon(const mesh_core_q4& mesh, unsigned quad, side_pair opened) {
  old_configuration old;
  // With sides 0 and 2 opened the apexes land at 1 and 4, with sides 0 and 1 at 1 and 3.
  trace_sides(mesh, {quad, opened.first}, 4, {opened.first, opened.second}, old);
  return old;
}

//    5 --- 4 --- 3        5 --- 4 --- 3
//    |   /   \   |        |     |     |
//    | /       \ |        |     |     |
//    6           2   ->   6 --- c --- 2
//    | \       / |        |     |     |
//    |   \   /   |        |     |     |
//    7 --- 0 --- 1        7 --- 0 --- 1
old_configuration star(const mesh_core_q4& mesh, unsigned quad) {
  old_configuration old;
  trace_sides(mesh, {quad, 0}, 4, {0, 1, 2, 3}, old);
  return old;
}

//    7 ----- 6 ----- 5        7 --- 6 --- 5
//    |     /   \     |        |     |     |
//    0 -- a     b -- 4   ->   0 --- c --- 4
//    |     \   /     |        |     |     |
//    1 ----- 2 ----- 3        1 --- 2 --- 3
old_configuration around_diagonal(const mesh_core_q4& mesh, unsigned quad, unsigned a) {
  old_configuration old;
  // Sides 0 and 2 of this walk start at a and b, sides 1 and 3 end there. The neighbour runs along
  // the side the other way, hence the shift of `collapsed`. Each neighbour adds the two nodes that
  // follow a or b, and leaves its last to the next neighbour.
  for (unsigned j = 0; j < 4; ++j) {
    const edge_ref side{quad, (a + j) % 4}, other = mesh.twin(side);
    const unsigned collapsed = other.local + (j % 2 == 0 ? 1 : 0);  // where a or b stands in the neighbour
    const mixed_element& nodes = mesh.connect[other.element];
    old.ring.push_back(corner(nodes, collapsed + 1));
    old.ring.push_back(corner(nodes, collapsed + 2));
    old.inner_edges.push_back(mesh.nodes_at(side));
    if (j % 2 == 0) old.inner_edges.push_back({corner(nodes, collapsed), corner(nodes, collapsed + 1)});
  }
  return old;
}

//      5 --- 4 --- 3            5 --- 4 --- 3
//     /|     |     |\          /      |      \        Either triangle may stand on any outer side of its
//    6 |     |     | 2   ->   6 ----- c ----- 2       quadrilateral; 0 and 4 are always the ends of the shared side.
//     \|     |     |/          \      |      /
//      7 --- 0 --- 1            7 --- 0 --- 1
old_configuration octagon(const mesh_core_q4& mesh, edge_ref shared, side_pair opened) {
  const edge_ref other = mesh.twin(shared);
  old_configuration old{{}, {mesh.nodes_at(shared)}};
  // This trace starts at the first end of the shared side and adds three corners and one apex,
  // whichever side is opened, so the other end is always at position 4.
  trace_sides(mesh, {other.element, other.local + 1}, 3, {opened.second}, old);
  trace_sides(mesh, {shared.element, shared.local + 1}, 3, {opened.first}, old);
  return old;
}

// What `local` means depends on the kind: a side, a pair of sides, or the corner a of the
// diagonal. `old` serves only the default case, where its order becomes that of the ring.
old_configuration outline(const mesh_core_q4& mesh, const local_op_candidate& op, const patch& old) {
  switch (op.kind) {
    case merge_T3_pair: return triangle_pair(mesh, {op.target, op.local});
    case remesh_pentagon: return pentagon(mesh, {op.target, op.local});
    case remesh_hexagon:
    case split_hexagon_3Q4: return hexagon(mesh, op.target, side_pair::of(op.local));
    case insert_node_Q4_4T3: return star(mesh, op.target);
    case collapse_Q4_diagonal: return around_diagonal(mesh, op.target, op.local);
    case split_Q4_pair_edge: return octagon(mesh, {op.target, op.local}, side_pair::of(op.aux));
    default: return around_node(mesh, op.target, old);
  }
}

patch with_neighbors(const mesh_core_q4& mesh, const local_op_candidate& op) {
  const mixed_element& across = mesh.neighbors[op.target];
  switch (op.kind) {
    case merge_T3_pair:
    case remesh_pentagon: return {op.target, across[op.local]};
    case remesh_hexagon:
    case split_hexagon_3Q4:
      return {op.target, across[side_pair::of(op.local).first], across[side_pair::of(op.local).second]};
    // The second triangle is reached through the other quadrilateral, which has to exist before
    // its row is read.
    case split_Q4_pair_edge: {
      const auto [own_side, other_side] = side_pair::of(op.aux);
      const unsigned other = across[op.local];
      return {op.target, other, across[own_side], other == no_id ? no_id : mesh.neighbors[other][other_side]};
    }
    default: return {op.target, across[0], across[1], across[2], across[3]};
  }
}

}  // namespace

// The walk stops at the fifth element, so a result has at most four and closes around the node. A
// boundary node gives an empty patch.
patch small_ball(const mesh_core_q4& mesh, unsigned node) {
  patch ball;
  const bool closed = visit_node_ball(mesh.connect, mesh.neighbors, node, mesh.ancestors[node], [&](unsigned e) {
    ball.push_back(e);
    return ball.size() <= 4;
  });
  return closed ? ball : patch{};
}

patch old_elements_of(const mesh_core_q4& mesh, const local_op_candidate& op) {
  if (!removes_target_node(op.kind)) {
    const patch old = with_neighbors(mesh, op);
    return contains(old, no_id) ? patch{} : old;
  }
  patch ball = small_ball(mesh, op.target);
  const auto quad = std::ranges::find_if(ball, [&](unsigned e) { return is_quad(mesh.connect[e]); });
  // The turn keeps the cyclic order and brings the first quadrilateral to the front, as
  // `around_node` expects; without one it changes nothing.
  std::rotate(ball.begin(), quad, ball.end());
  return ball;
}

std::optional<old_configuration> configuration_of(const mesh_core_q4& mesh, const local_op_candidate& op,
                                                  const patch& old) {
  // `old` must not be empty, since the outlines read its first element or cross sides to
  // neighbours. A node met twice, such as one apex shared by two triangles, means that the ring is
  // no simple polygon.
  const old_configuration found = outline(mesh, op, old);
  for (auto node = found.ring.begin(); node != found.ring.end(); ++node)
    if (std::find(found.ring.begin(), node, *node) != node) return std::nullopt;
  return found;
}

site new_site_of(const mesh_core_q4& mesh, const local_op_candidate& op, const polygon& ring) {
  if (op.kind == split_Q4_pair_edge)
    return {edge_midpoint(mesh.coords[ring[0]], mesh.coords[ring[4]]), mesh.metrics[ring[0]]};
  // The opened sides are adjacent here. For sides 0 and 1, positions 0, 2 and 4 hold the
  // quadrilateral's corners 0, 1 and 2.
  if (op.kind == split_hexagon_3Q4 && side_pair::of(op.local).second != side_pair::of(op.local).first + 2) {
    const triangle between_apexes{ring[0], ring[2], ring[4]};
    return centroid_site(at_corners<3>(mesh.coords, between_apexes), at_corners<3>(mesh.metrics, between_apexes));
  }
  const mixed_element& quad = mesh.connect[op.target];
  return centroid_site(at_corners<4>(mesh.coords, quad), at_corners<4>(mesh.metrics, quad));
}

new_configuration new_elements_of(const local_op_candidate& op, const polygon& ring, unsigned centre) {
  if (makes_single_element(op.kind)) return {{{ring[0], ring[1], ring[2], ring.size() == 4 ? ring[3] : no_id}}, {}};
  if (!inserts_node(op.kind)) return {quad_dominant_pattern_table(ring.size())[op.aux].on(ring).elements, {}};

  // Both forms give the same counter-clockwise quadrilateral; only the corner that comes first
  // differs.
  const bool from_far_corner = op.kind == insert_node_Q4_4T3 || op.kind == collapse_Q4_diagonal;
  new_configuration fan;
  // Every second ring node gets a spoke. In a hexagon `aux` 0 picks 0, 2, 4 and 1 picks 1, 3, 5,
  // where the last element wraps round to 5, 0, 1.
  for (unsigned i = op.kind == split_hexagon_3Q4 ? op.aux : 0; i < ring.size(); i += 2) {
    const unsigned before = ring[i], far = ring.cyclic(i + 1), after = ring.cyclic(i + 2);
    fan.elements.push_back(from_far_corner ? mixed_element{far, after, centre, before}
                                           : mixed_element{before, far, after, centre});
    // `after` is the `before` of the next element, so each spoke is listed once.
    fan.spokes.push_back({before, centre});
  }
  return fan;
}

}  // namespace vorn::skerra
