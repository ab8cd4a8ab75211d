/*
 * Tests the connectivity routines on a small mixed patch and the containers and the node ordering
 * on random input. The patch has a dead and an outside element added through its colors, which
 * shows how each routine treats them. The hash table is checked against std::map, and
 * cuthill_mckee against a slow version that recomputes each choice from the order so far. The two
 * versions must agree in their tie breaks as well, since the orders are compared entry by entry.
 */
#include <gmock/gmock.h>

#include <ctime>
#include <deque>
#include <map>

#include "kernel/arrays/array_routines.h"
#include "kernel/topology/cuthill_mckee.h"
#include "kernel/topology/hard_entity_set.h"
#include "kernel/topology/mesh_topology.h"
#include "support/samples.h"

namespace vorn::skerra {
namespace {

using testing::ElementsAre;
using testing::UnorderedElementsAre;

//   6---7---8
//   | 3 |2 /|
//   |   | /1|
//   3---4---5
//   | 0 | 4 |
//   0---1---2
const std::vector<mixed_element> patch{{0, 1, 4, 3}, {4, 5, 8, no_id}, {7, 4, 8, no_id}, {7, 6, 3, 4}, {5, 4, 1, 2}};

TEST(Topology, LinksAMixedMeshAndWalksRoundItsNodes) {
  std::vector<mixed_element> neighbors;
  ASSERT_TRUE(build_neighbors(patch, 9, neighbors));
  // Slot i of a quad is the side from corner i to the next one, while slot i of a triangle is the
  // side opposite corner i. In triangle 1, slot 0 is thus the free side 5-8 and slot 1 the side
  // 8-4 shared with element 2.
  EXPECT_THAT(neighbors[0], ElementsAre(no_id, 4, 3, no_id));
  EXPECT_THAT(neighbors[1], ElementsAre(no_id, 2, 4, no_id));
  EXPECT_THAT(free_edges(patch, neighbors), UnorderedElementsAre(edge{0, 1}, edge{1, 2}, edge{2, 5}, edge{5, 8},
                                                                 edge{8, 7}, edge{7, 6}, edge{6, 3}, edge{3, 0}));
  std::vector<unsigned> ball;
  EXPECT_TRUE(collect_node_ball(patch, neighbors, 4, 2, ball));
  EXPECT_THAT(ball, ElementsAre(2, 3, 0, 4, 1));
  for (const unsigned start : {1, 4}) {
    // Node 5 is on the border, so the walk cannot close and returns false. It still collects both
    // elements, 1 and 4, whichever it starts from.
    EXPECT_FALSE(collect_node_ball(patch, neighbors, 5, start, ball));
    EXPECT_THAT(ball, ElementsAre(start, 5 - start));
  }

  const std::vector<unsigned> colors{1, 2, 2, dead_color, outside_color};
  int edges = 0;
  for_each_edge(patch, neighbors, colors, [&](edge) { ++edges; });
  // Element 0 brings four edges, element 1 three, and element 2 two more, since 4-8 is already
  // counted. Edges 1-2 and 2-5 belong to the outside element alone and are left out, as are those
  // of the dead one.
  EXPECT_EQ(edges, 9);
  // The last element that is neither dead nor outside wins. Node 2 has only the outside element 4
  // and falls back on it; node 6 has only a dead one and gets no_id.
  EXPECT_THAT(find_ancestors(patch, colors, 9), ElementsAre(0, 0, 4, 0, 2, 1, no_id, 2, 2));
  const csr_graph graph = node_graph(patch, 10);
  // The corners of a quad are all linked, also across its diagonal as for 5 and 1. Node 4 is met
  // in two elements but listed once.
  EXPECT_THAT(std::vector(graph[5].begin(), graph[5].end()), ElementsAre(4, 8, 1, 2));
  EXPECT_TRUE(graph[9].empty());
}

TEST(Topology, ReversedElementsKeepTheirNeighbors) {
  std::vector<mixed_element> reversed = patch, carried, rebuilt;
  build_neighbors(patch, 9, carried);
  for (unsigned e = 0; e < patch.size(); ++e) {
    reverse_element(reversed[e]);
    // The corners have to be reversed first, because the neighbor slots are rearranged to fit the
    // reversed element.
    reverse_neighbors(reversed[e], carried[e]);
  }
  build_neighbors(reversed, 9, rebuilt);
  EXPECT_EQ(carried, rebuilt);
}

TEST(Topology, AnEdgeOfThreeElementsLinksNone) {
  std::vector<triangle> neighbors;
  // All three triangles lose their links at edge 0-1, rather than two of them being paired by
  // chance of order.
  EXPECT_FALSE(build_neighbors<triangle>({{0, 1, 2}, {1, 0, 3}, {0, 1, 4}}, 5, neighbors));
  EXPECT_THAT(neighbors, testing::Each(filled_with<triangle>(no_id)));
}

TEST(EdgeHashTable, KeepsTheFirstOfEachPairInOrderOfInsertion) {
  samples::source random;
  edge_hash_table<std::size_t> table;
  // With 60 nodes most of the early pairs are new; with 5 there are only 15 different pairs, so
  // nearly every insertion is a repeat. The second round also shows that clear leaves a usable
  // table.
  for (const unsigned nodes : {60, 5}) {
    table.clear();
    std::map<edge, std::size_t> model;
    std::vector<edge> order;
    for (int step = 0; step < 2000; ++step) {
      const edge e{random.below(nodes), random.below(nodes)};
      ASSERT_EQ(table.contains(e), model.contains(e.ascending()));
      const auto [known, fresh] = model.emplace(e.ascending(), order.size());
      // The value is the number of pairs stored before, so a repeat must return the number given
      // to the first insertion.
      ASSERT_EQ(table.insert(e, order.size()).first.value, known->second);
      if (fresh) order.push_back(e);
    }
    // Lookup ignores direction, but the stored entry keeps the direction in which the pair first
    // came.
    EXPECT_TRUE(std::ranges::equal(table, order, {}, [](const auto& entry) { return entry.nodes; }));
  }
}

TEST(HardEntitySet, OnlyTheOppositeDirectionMakesAnEdgeTwoSided) {
  const std::vector<edge> edges{{3, 5}, {5, 3}, {5, 6}, {5, 6}, {7, 7}};
  hard_entity_set hard;
  hard.init(std::vector{9u, 9u, 3u}, edges, hard_entity_set::sides::recorded);
  EXPECT_THAT(hard.nodes(), ElementsAre(3, 5, 6, 7, 9));
  EXPECT_EQ(hard.node_count(), 5u);
  // The repeated edges collapse to 3-5 and 5-6. The loop 7-7 makes node 7 hard but is no edge.
  EXPECT_EQ(hard.edges().size(), 2u);
  EXPECT_TRUE(hard.has_edge({6, 5}));
  EXPECT_FALSE(hard.has_edge({7, 7}) || hard.has_edge({3, no_id}));
  ASSERT_EQ(hard.two_sided_edges().size(), 1u);
  // The direction that came second is the one recorded. The repeated 5-6 runs the same way both
  // times and does not count.
  EXPECT_EQ(hard.two_sided_edges().begin()->nodes, (edge{5, 3}));
  hard.init({}, edges, hard_entity_set::sides::ignored);
  EXPECT_TRUE(hard.two_sided_edges().empty());
}

/// The far end of a component, by searches that scan a node's neighbours anew for each one that they queue.
unsigned slow_peripheral_node(const csr_graph& graph, unsigned best) {
  unsigned best_level = 0;
  // Each search restarts from the best node of the last one and ends when that node stays. A new
  // best must lie deeper, or equally deep with fewer neighbors, so the loop cannot go round in
  // circles.
  for (unsigned start = no_id; start != best;) {
    start = best;
    std::map<unsigned, unsigned> levels{{start, 0}};
    for (std::deque queue{start}; !queue.empty();) {
      const unsigned level = levels[queue.front()] + 1;
      unsigned chosen = no_id;
      for (const unsigned next : graph[queue.front()]) {
        if (levels.contains(next)) continue;
        chosen = next;
        // Before the deepest known level no node can become the best, so the first unvisited
        // neighbor is taken. From that level on, the scan runs to the end of the row and queues
        // the last unvisited one.
        if (level < best_level) break;
        if (level > best_level || graph[next].size() < graph[best].size()) best = next, best_level = level;
      }
      if (chosen == no_id) {
        queue.pop_front();
      } else {
        levels[chosen] = level;
        queue.push_back(chosen);
      }
    }
  }
  return best;
}

std::vector<unsigned> slow_cuthill_mckee(const csr_graph& graph) {
  std::vector<unsigned> order;
  const auto first_best = [&](const auto& nodes, auto rank) {
    unsigned best = no_id;
    // Nodes without neighbors are skipped and so never enter the order. Ties go to the node that
    // comes first in the list.
    for (const unsigned node : nodes)
      if (!graph[node].empty() && !contains(order, node) && (best == no_id || rank(node) < rank(best))) best = node;
    return best;
  };
  const auto degree = [&](unsigned node) { return std::ssize(graph[node]); };
  const auto rank = [&](unsigned node) {
    const auto numbered = std::ranges::count_if(graph[node], [&](unsigned other) { return contains(order, other); });
    // Prefers the fewest neighbors still without a number, then the most with one. Both counts
    // change with each push, so they are taken anew.
    return std::pair(degree(node) - numbered, -numbered);
  };
  for (std::size_t head = 0;;) {
    const unsigned seed = first_best(identity_map(graph.size()), degree);
    if (seed == no_id) return order;
    for (order.push_back(slow_peripheral_node(graph, seed)); head < order.size(); ++head)
      for (unsigned next = 0; (next = first_best(graph[order[head]], rank)) != no_id;) order.push_back(next);
  }
}

TEST(CuthillMcKee, GivesTheOrderOfTheRuleSpelledOut) {
  // Seed 0 leads to node 3 at the far end, where the order starts. Node 4 is isolated and missing
  // from the result.
  EXPECT_THAT(cuthill_mckee(node_graph(std::vector<edge>{{0, 1}, {1, 2}, {2, 3}}, 5)), ElementsAre(3, 2, 1, 0));
  samples::source random;
  for (int trial = 0; trial < 400; ++trial) {
    const unsigned nodes = 1 + random.below(40);
    std::vector<edge> edges(random.below(3 * nodes));
    // Loops and repeated edges may come up and are left in on purpose of the comparison.
    for (edge& e : edges) e = {random.below(nodes), random.below(nodes)};
    const csr_graph graph = node_graph(edges, nodes);
    ASSERT_EQ(cuthill_mckee(graph), slow_cuthill_mckee(graph)) << trial;
  }
}

TEST(CuthillMcKee, ManyComponentsCostNoMoreThanOneOfTheirSize) {
  constexpr unsigned nodes = 200000;
  const auto seconds_for_loops_of = [](unsigned length) {
    std::vector<edge> edges;
    // Closes each run of the given length into a loop: with length 4, node 7 is joined to 4 + 0 =
    // 4. The length has to divide the number of nodes.
    for (unsigned node = 0; node < nodes; ++node) edges.push_back({node, node / length * length + (node + 1) % length});
    const csr_graph graph = node_graph(edges, nodes);
    const std::clock_t start = std::clock();
    EXPECT_EQ(cuthill_mckee(graph).size(), std::size_t{nodes});
    return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
  };
  // 50000 loops of 4 against a single loop of 200000. Work proportional to the whole graph for
  // each component would break this bound; the constant absorbs the coarse clock.
  EXPECT_LT(seconds_for_loops_of(4), 10 * seconds_for_loops_of(nodes) + 0.05);
}

}  // namespace
}  // namespace vorn::skerra
