/*
 * Applies each local operation to the smallest patch that allows it, then tests candidates that
 * compete or have gone stale, and finally a whole rough mesh. The table in examples gives each
 * patch before and after, and workbench turns it into a mesh with metrics, scores and rules. One
 * parameterized test expects the operation to succeed for many choices of first corners, the other
 * spoils one condition at a time and expects the mesh untouched. Gains are recomputed here from
 * shapes and edge lengths, independently of the remesher's own scoring.
 */
#include "local_ops/local_remesher.h"

#include <gtest/gtest.h>

#include <numeric>
#include <set>

#include "support/samples.h"

namespace vorn::skerra {
namespace {

using elements = std::vector<mixed_element>;

// A triangle is a mixed element whose fourth slot is no_id.
constexpr mixed_element T(unsigned a, unsigned b, unsigned c) { return {a, b, c, no_id}; }

/// A patch that one operation improves in one way. A new node takes the next id.
struct example {
  const char* name;
  local_op_kind kind;
  std::vector<point> nodes;
  elements before, after;
  std::optional<point> new_node = {};

  // googletest takes this output as the suffix of the test name, so names must be unique and
  // consist of letters, digits and underscores.
  friend void PrintTo(const example& given, std::ostream* out) { *out << given.name; }
};

std::vector<example> examples() {
  // Takes the outline by value, so the shared outlines below stay as they are; the added inner
  // nodes get the ids after them.
  const auto with = [](std::vector<point> nodes, std::initializer_list<point> more) {
    nodes.insert(nodes.end(), more);
    return nodes;
  };
  // Corners are listed counterclockwise and the outlines are slightly irregular, so that the
  // expected positions of new nodes differ from those of simpler rules.
  const std::vector<point> square{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const std::vector<point> house{{0, 0}, {1, 0}, {1, 1}, {0.5, 1.8}, {0, 1}};
  const std::vector<point> brick{{0, 0}, {1, -0.1}, {2, 0}, {2, 1}, {1, 1.1}, {0, 1}};
  const std::vector<point> shield{{0, -0.8}, {1.2, -0.7}, {0.7, 0.4}, {0, 1.4}, {-0.7, 0.4}, {-1.2, -0.7}};
  const std::vector<point> window{{1, 0}, {2, 0}, {2.2, 1}, {2, 2}, {1, 2}, {0, 2}, {-0.3, 1}, {0, 0}};
  const elements two_quads{{0, 1, 4, 5}, {1, 2, 3, 4}}, three_quads{{0, 1, 2, 6}, {2, 3, 4, 6}, {4, 5, 0, 6}};
  // Four quads round the node c. New nodes are means of corners: for "star" the quad gives x = (1
  // + 2.2 + 1 - 0.3) / 4 = 0.975, for "diagonal" (0.6 + 1 + 1.5 + 1) / 4 = 1.025. "split_adjacent"
  // instead takes the mean of nodes 0, 2 and 4, and the octagons take the middle of the shared
  // side.
  const auto panes = [](unsigned c) { return elements{{0, 1, 2, c}, {2, 3, 4, c}, {4, 5, 6, c}, {6, 7, 0, c}}; };
  // clang-format off
  return {
      {"pair", merge_T3_pair, square, {T(0, 1, 3), T(1, 2, 3)}, {{0, 1, 2, 3}}},
      {"fan_of_3", remove_node_3T3, {{0, 0}, {1, 0}, {0.5, 0.9}, {0.45, 0.3}},
       {T(0, 1, 3), T(1, 2, 3), T(2, 0, 3)}, {T(0, 1, 2)}},
      {"fan_of_4", remove_node_4T3, with(square, {{0.45, 0.55}}),
       {T(0, 1, 4), T(1, 2, 4), T(2, 3, 4), T(3, 0, 4)}, {{0, 1, 2, 3}}},
      {"pentagon", remesh_pentagon, house, {{0, 1, 2, 3}, T(0, 3, 4)}, {{0, 1, 2, 4}, T(2, 3, 4)}},
      {"hexagon_opposite", remesh_hexagon, brick, {{0, 1, 3, 4}, T(1, 2, 3), T(4, 5, 0)}, two_quads},
      {"hexagon_adjacent", remesh_hexagon, brick, {{0, 1, 3, 5}, T(1, 2, 3), T(3, 4, 5)}, two_quads},
      {"mixed_fan", remove_node_Q4_3T3, with(house, {{0.5, 0.7}}),
       {T(5, 4, 0), T(5, 0, 1), {5, 2, 3, 4}, T(5, 1, 2)}, {{0, 1, 2, 4}, T(2, 3, 4)}},
      {"star", insert_node_Q4_4T3, window,
       {{0, 2, 4, 6}, T(0, 1, 2), T(2, 3, 4), T(4, 5, 6), T(6, 7, 0)}, panes(8), point{0.975, 1}},
      {"diagonal", collapse_Q4_diagonal, with(window, {{0.6, 1}, {1.5, 1}}),
       {{8, 0, 9, 4}, {6, 7, 0, 8}, {0, 1, 2, 9}, {2, 3, 4, 9}, {4, 5, 6, 8}}, panes(10), point{1.025, 1}},
      {"split_opposite", split_hexagon_3Q4, shield, {{0, 2, 3, 5}, T(0, 1, 2), T(3, 4, 5)}, three_quads,
       point{-0.125, 0.075}},
      {"split_adjacent", split_hexagon_3Q4, shield, {{0, 2, 4, 5}, T(0, 1, 2), T(2, 3, 4)}, three_quads, point{0, 0}},
      {"octagon_in_line", split_Q4_pair_edge, window,
       {{0, 1, 3, 4}, {4, 5, 7, 0}, T(1, 2, 3), T(5, 6, 7)}, panes(8), point{1, 1}},
      {"octagon_bent", split_Q4_pair_edge, window,
       {{0, 2, 3, 4}, {4, 5, 6, 0}, T(0, 1, 2), T(6, 7, 0)}, panes(8), point{1, 1}},
  };
  // clang-format on
}

mixed_element turned(mixed_element e, unsigned steps) {
  // Rotates only the real corners, so a triangle keeps no_id in its last slot. The orientation is
  // unchanged.
  std::rotate(e.begin(), e.begin() + steps % corners(e), e.begin() + corners(e));
  return e;
}

/// Whatever their order and their first corners.
std::set<mixed_element> as_set(const elements& list) {
  std::set<mixed_element> set;
  // Each element is turned to begin with its smallest id. One with reversed orientation would
  // still compare as different.
  for (const mixed_element& e : list) set.insert(turned(e, slot_of(e, std::ranges::min(e))));
  return set;
}

std::vector<edge> inner_edges(const elements& list) {
  std::set<edge> seen;
  std::vector<edge> inner;
  for (const mixed_element& e : list)
    for (const edge side : sides(e))
      if (!seen.insert(side.ascending()).second) inner.push_back(side);
  return inner;
}

constexpr double shape_weight = 0.6, triangle_base = 0.25;
constexpr unsigned color = 7;

struct workbench {
  workbench(const std::vector<point>& nodes, const elements& list, double size = 1.1) {
    // Nodes come before the elements that refer to them, and qualities last, as they depend on
    // both.
    mesh.assign_nodes(nodes, std::vector(nodes.size(), metric::isotropic(size)));
    mesh.assign_elements(list, std::vector(list.size(), color));
    mesh.update_qualities();
  }

  local_op_totals run() {
    mesher::data_type codes;
    const fixed_masks fixed(mesh, fixed_masks::quads::free);
    return local_remesher_q4(mesh, scoring, fixed, rules).run(message_handler({}, codes, 0, 1));
  }

  local_op_totals run_only(local_op_kind kind) {
    rules.enabled = local_op_rules::kind_set().set(kind);
    return run();
  }

  elements live() const {
    elements list;
    // Deleted elements stay in the arrays with dead_color until the mesh is compacted, so they are
    // filtered out here.
    for (unsigned e = 0; e < mesh.element_count(); ++e)
      if (mesh.colors[e] != dead_color) list.push_back(mesh.connect[e]);
    return list;
  }

  // The worst shape to the power 0.6 times the least length term of the inner edges to the power
  // 0.4. Outer edges are left out because no operation changes them.
  double score(const elements& list) const {
    double worst = 1;
    for (const mixed_element& e : list) worst = std::min(worst, shape_quality(mesh.coords, e));
    return std::pow(worst, shape_weight) * std::pow(mesh.least_length_term(inner_edges(list)), 1 - shape_weight);
  }

  // Members are initialized in the order of declaration, so the mesh has to precede the scoring
  // that is built on it.
  mesh_core_q4 mesh;
  criteria_q4 scoring{mesh, {.triangle_base = triangle_base}};
  local_op_rules rules{local_op_rules::kinds_within(true, true, true), {negligible, 1.01, shape_weight}};
};

class LocalOperation : public testing::TestWithParam<example> {};

TEST_P(LocalOperation, IsFoundScoredAndAppliedHoweverTheElementsAreTurned) {
  const example& given = GetParam();
  for (unsigned turns = 0; turns < 48; ++turns) {
    SCOPED_TRACE(turns);
    elements before = given.before;
    // The first 12 values turn all elements alike, which covers every first corner of triangles
    // and quads, 12 being a multiple of 3 and 4. After that, element k is ahead by k * (turns /
    // 12): for turns 13 and k = 2 that is 15 steps, which leaves a triangle as it was and turns a
    // quad by 3.
    for (unsigned k = 0; k < before.size(); ++k) before[k] = turned(before[k], turns + k * (turns / 12));
    workbench bench(given.nodes, before);
    const double area = bench.mesh.area();

    const local_op_totals totals = bench.run_only(given.kind);
    // The remaining checks make sense only if the patch came out right, so a mismatch ends the
    // test.
    ASSERT_EQ(as_set(bench.live()), as_set(given.after));
    EXPECT_EQ(totals.counts[given.kind], 1U);
    EXPECT_TRUE(bench.mesh.holds_invariants());
    EXPECT_NEAR(bench.mesh.area(), area, 1e-12);
    for (const unsigned e : bench.mesh.live_elements()) {
      // New elements have to take over the color of the ones they replace.
      EXPECT_EQ(bench.mesh.colors[e], color);
      EXPECT_DOUBLE_EQ(bench.mesh.qualities[e], shape_quality(bench.mesh.coords, bench.mesh.connect[e]));
    }
    if (given.new_node) {
      // The bound is on the squared distance, so the node may be off by at most 1e-12.
      EXPECT_LT(squared_distance(bench.mesh.coords[given.nodes.size()], *given.new_node), 1e-24);
    }
    // Losing triangles multiplies the gain by 1 / 0.25 = 4, no matter how many go. "pair" goes
    // from two to none and gets the factor; "pentagon" keeps its one triangle and does not.
    const double for_counts = count_triangles(given.after) < count_triangles(before) ? 1 / triangle_base : 1;
    EXPECT_NEAR(totals.best_gain, for_counts * bench.score(given.after) / bench.score(before), 1e-5);
  }
}

TEST_P(LocalOperation, ChangesNothingWhenItIsRejected) {
  const example& given = GetParam();
  const auto expect_rejected = [&](const char* reason, auto prepare) {
    SCOPED_TRACE(reason);
    workbench bench(given.nodes, given.before);
    prepare(bench);
    // Taken after prepare, so that only changes made by the run itself can show.
    const elements neighbors = bench.mesh.neighbors;
    EXPECT_EQ(bench.run_only(given.kind).best_gain, 0);
    // Compacting would drop deleted elements and unused nodes, so equal arrays afterwards mean
    // that nothing was deleted, added or moved.
    bench.mesh.compact();
    EXPECT_EQ(bench.mesh.connect, given.before);
    EXPECT_EQ(bench.mesh.neighbors, neighbors);
    EXPECT_EQ(bench.mesh.node_count(), given.nodes.size());
  };
  expect_rejected("too little gain", [](workbench& b) { b.rules.accept.gain_threshold = 1000; });
  expect_rejected("too poor", [](workbench& b) { b.rules.accept.quality_factor = 1000; });
  // Each inner edge vanishes in the operation, so making any single one hard has to block it.
  for (const edge inner : inner_edges(given.before))
    expect_rejected("hard edge", [&](workbench& b) {
      b.mesh.hard_entities.add_edges({&inner, 1}, hard_entity_set::sides::ignored);
    });
  for (unsigned e = 0; e < given.before.size(); ++e) {
    expect_rejected("outside", [&](workbench& b) { b.mesh.colors[e] = outside_color; });
    // Sets only the stored quality to 0, while the shape itself stays good.
    expect_rejected("flat", [&](workbench& b) { b.mesh.qualities[e] = 0; });
  }
  // Size 0.1 at node 0 makes the edges there count as far too long, and removing a node would
  // lengthen edges further.
  if (removes_target_node(given.kind))
    expect_rejected("a long edge", [](workbench& b) { b.mesh.metrics[0] = metric::isotropic(0.1); });
}

INSTANTIATE_TEST_SUITE_P(Each, LocalOperation, testing::ValuesIn(examples()), testing::PrintToStringParamName());

TEST(LocalRemesher, TheNodeOnASharedSideHasTheMetricOfThatSidesFirstEnd) {
  const example given = examples().back();
  // Both entries name the side between nodes 0 and 4. Seen from element 0 it starts at node 4, the
  // only one with size 1.3; seen from element 1 it starts at node 0. The sides that lead to the
  // triangles change places accordingly.
  for (const auto& [shared, to_triangles] : {std::pair(edge_ref{0, 3}, side_pair{0, 2}), {{1, 3}, {2, 0}}}) {
    workbench bench(given.nodes, given.before);
    bench.mesh.metrics[4] = metric::isotropic(1.3);
    const metric first = bench.mesh.metrics[bench.mesh.nodes_at(shared).from];
    const local_op_candidate op{split_Q4_pair_edge, shared.element, shared.local, to_triangles.packed()};
    const fixed_masks none;
    ASSERT_EQ(local_remesher_q4(bench.mesh, bench.scoring, none, bench.rules).apply(op).size(), 4U);
    EXPECT_EQ(bench.mesh.metrics.back(), first);
  }
}

TEST(LocalRemesher, AStaleCandidateChangesNothing) {
  workbench bench({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.4, 0.4}}, {T(0, 1, 4), T(1, 2, 4), T(2, 3, 4), T(3, 0, 4)});
  const fixed_masks none;
  local_remesher_q4 remesher(bench.mesh, bench.scoring, none, bench.rules);
  // Side 0 of triangle 1 is the edge 2-4, so triangles 1 and 2 merge. The quad takes the place of
  // element 1 and element 2 is deleted.
  ASSERT_FALSE(remesher.apply({merge_T3_pair, 1, 0}).empty());
  const elements merged = bench.live();

  // Its target rewritten, its target deleted, its partner rewritten, and its ball changed.
  for (const local_op_candidate stale :
       {local_op_candidate{merge_T3_pair, 1, 0}, {merge_T3_pair, 2, 0}, {merge_T3_pair, 0, 0}, {remove_node_4T3, 4}})
    EXPECT_TRUE(remesher.apply(stale).empty());
  EXPECT_EQ(bench.live(), merged);
  EXPECT_TRUE(bench.mesh.holds_invariants());
}

TEST(LocalRemesher, OfTwoRivalsTheLargerGainWins) {
  const std::vector<point> nodes{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {1.5, 0.8}};
  // The triangle 0-1-2 can merge with either neighbor but only once. With the third one it makes
  // the unit square, which is the better quad. Reversing the list shows that the numbering does
  // not decide.
  elements strip{T(1, 4, 2), T(0, 1, 2), T(0, 2, 3)};
  for (unsigned order = 0; order < 2; ++order) {
    workbench bench(nodes, strip);
    bench.rules = local_op_rules::for_combination(shape_weight);
    bench.run();
    EXPECT_EQ(as_set(bench.live()), as_set({{0, 1, 2, 3}, T(1, 4, 2)}));
    std::ranges::reverse(strip);
  }
}

TEST(LocalRemesher, InAllQuadModeAHexagonLosesItsTrianglesEvenIfTheyArePreferred) {
  const std::vector<point> nodes{{0, 0}, {1, -0.1}, {2, 0}, {2, 1}, {1, 1.1}, {0, 1}};
  const elements before{{0, 1, 3, 4}, T(1, 2, 3), T(4, 5, 0)};
  for (const bool all_quad : {false, true}) {
    workbench bench(nodes, before);
    // With a base of 100, losing triangles multiplies the gain by 1/100. The low threshold still
    // admits such gains, and without all_quad the hexagon is merely rearranged and keeps its two
    // triangles.
    bench.scoring.set_weights({.triangle_base = 100});
    bench.rules.accept.gain_threshold = 0.001;
    bench.rules.all_quad = all_quad;
    EXPECT_GE(bench.run_only(remesh_hexagon).counts[remesh_hexagon],
              1U);  // and it ends, though nearly any gain will do
    EXPECT_EQ(count_triangles(bench.live()), all_quad ? 0U : 2U);
  }
}

TEST(LocalRemesher, KeepsARoughMeshSoundAndItsHardEdgesInPlace) {
  constexpr unsigned n = 12;
  const samples::triangle_grid grid(n, 0.24);
  samples::source random;
  std::vector<point> nodes = grid.coords;
  elements rough;
  for (const auto [a, b, c] : grid.connect) {
    // About one triangle in four is split at its centroid, which leaves poor shapes and nodes with
    // three triangles for the operations to remove.
    if (random.below(4) != 0) {
      rough.push_back(T(a, b, c));
      continue;
    }
    const auto centre = static_cast<unsigned>(nodes.size());
    nodes.push_back((1.0 / 3) * (nodes[a] + nodes[b] + nodes[c]));
    rough.insert(rough.end(), {T(a, b, centre), T(b, c, centre), T(c, a, centre)});
  }
  std::vector<edge> diagonal;
  // Rows have n + 1 nodes, so k * (n + 2) is the node in row k and column k. These edges run from
  // corner to corner of the square.
  for (unsigned k = 0; k < n; ++k) diagonal.push_back({k * (n + 2), (k + 1) * (n + 2)});

  // Half, once and twice the width of a grid cell, so that the mesh is too coarse, about right or
  // too fine.
  for (const double size : {0.5 / n, 1.0 / n, 2.0 / n}) {
    workbench bench(nodes, rough, size);
    for (metric& m : bench.mesh.metrics) m = samples::stretched(size, size * random.between(0.5, 1), 0.3);
    // The constructor used the isotropic metrics, so the qualities must be computed again after
    // the metrics change.
    bench.mesh.update_qualities();
    bench.mesh.hard_entities.add_edges(diagonal, hard_entity_set::sides::ignored);
    bench.scoring.set_weights({0.4, 0.95, 0.35});
    bench.scoring.build_node_angle_records();

    const auto counts = bench.run().counts;
    EXPECT_GT(std::accumulate(counts.begin() + 1, counts.end(), 0U), n);
    EXPECT_TRUE(bench.mesh.holds_invariants());
    // The angle records are built before the run and not afterwards, so this holds only if each
    // operation keeps them up to date.
    EXPECT_TRUE(bench.scoring.ideal_angles_are_true());
    EXPECT_NEAR(bench.mesh.area(), 1, 1e-12);
    EXPECT_GE(bench.mesh.update_qualities(), 0.01);
    // free_edges gets no colors and so cannot tell dead elements apart; they have to go first. The
    // border must still have its n edges on each of the four sides.
    bench.mesh.compact_elements();
    EXPECT_EQ(free_edges(bench.mesh.connect, bench.mesh.neighbors).size(), 4 * n);
    for (const edge hard : diagonal) EXPECT_NE(bench.mesh.find_edge(hard).element, no_id);
  }
}

}  // namespace
}  // namespace vorn::skerra
