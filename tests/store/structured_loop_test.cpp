/*
 * Checks two questions about the hard edges of a domain: whether they form one four-sided loop fit
 * for a grid, and whether each chain can be halved by skipping every second node. Outlines are
 * drawn from lists of points, numbered in the order given, and then extended by further walks. The
 * expected node sets follow from that numbering. Most cases sit just to either side of a limit, or
 * have a total that is even while one chain is odd.
 */
#include "store/structured_loop.h"

#include <gtest/gtest.h>

#include <set>

#include "support/domains.h"

namespace vorn::skerra {
namespace {

using support::loop;
using support::rectangle;
using support::reversed;

/// Nodes, and hard edges along walks through them.
struct drawing {
  drawing(std::initializer_list<loop> contours) {
    for (const loop& contour : contours) {
      std::vector<unsigned> walk;
      for (const auto [x, y] : contour) walk.push_back(add_node({x, y}));
      // Closes the contour, so that its last edge leads back to the first node.
      walk.push_back(walk[0]);
      add_walk(walk);
    }
  }

  unsigned add_node(point p) {
    coords.push_back(p);
    return static_cast<unsigned>(coords.size() - 1);
  }

  // Adds the edges in the direction of the walk; walking the same nodes back makes them two-sided.
  void add_walk(const std::vector<unsigned>& walk) {
    for (std::size_t i = 1; i < walk.size(); ++i)
      hard.add_edges(std::array{edge{walk[i - 1], walk[i]}}, hard_entity_set::sides::recorded);
  }

  bool is_four_sided() const { return structured_loop(coords, hard).four_corners().has_value(); }
  std::optional<coarse_boundary> halved() const { return structured_loop(coords, hard).halve_boundary(coords); }

  /// The nodes that are skipped; the coarse edges must stand for every hard edge once, in its direction.
  std::set<unsigned> skipped_nodes() const {
    const coarse_boundary coarse = halved().value();
    const std::set<unsigned> skipped(coarse.middle_nodes.begin(), coarse.middle_nodes.end());
    // Multisets, so that an edge covered twice shows as well as one left out.
    std::multiset<edge> given, covered;
    for (const auto& e : hard.edges()) given.insert(e.nodes);
    for (const auto& e : hard.two_sided_edges()) given.insert(e.nodes);
    // Coarse edge k passes over middle node k, so the two lists must run in step.
    for (std::size_t k = 0; k < coarse.edges.size(); ++k) {
      const auto [from, to] = coarse.edges[k];
      covered.insert(edge{from, coarse.middle_nodes.at(k)});
      covered.insert(edge{coarse.middle_nodes.at(k), to});
      EXPECT_FALSE(skipped.contains(from) || skipped.contains(to));
    }
    EXPECT_TRUE(covered == given);
    return skipped;
  }

  std::vector<point> coords;
  hard_entity_set hard;
};

loop started_at(loop points, std::ptrdiff_t first) {
  std::rotate(points.begin(), points.begin() + first, points.end());
  return points;
}

/// Two edges on each side, so the even nodes are its corners.
loop square_of_8(double low = 0, double high = 2) { return rectangle({low, low}, {high, high}, (high - low) / 2); }

TEST(StructuredLoop, FindsTheCornersFromAnyStartInEitherDirection) {
  // Twelve edges: 4, 2, 4 and 2.
  const loop outline = rectangle({0, 0}, {4, 2}, 1);
  for (const loop& directed : {outline, reversed(outline)})
    for (std::ptrdiff_t first = 0; first < 12; ++first) {
      const drawing lines{started_at(directed, first)};
      const structured_loop boundary(lines.coords, lines.hard);
      const auto [nodes, second_side] = boundary.four_corners().value();
      ASSERT_EQ(nodes.size(), 13U);
      // The node list repeats its first node at the end, and half the loop is 6 edges. If the
      // second side has 2, the corners are at 0, 4, 6, 10 and 12; if it has 4, at 0, 2, 6, 8 and
      // 12.
      for (const unsigned place : {0U, 6 - second_side, 6U, 12 - second_side, 12U}) {
        const point p = lines.coords[nodes[place]];
        EXPECT_TRUE((p.x == 0 || p.x == 4) && (p.y == 0 || p.y == 2)) << first << ", " << place;
      }
    }
}

TEST(StructuredLoop, TellsFourSidedLoopsFromOthers) {
  // Moves the middle node of the bottom side, which is (1, 0) in the plain square.
  const auto with_bottom_node = [](support::xy p) {
    loop points = square_of_8();
    points[1] = p;
    return points;
  };
  // The pairs enclose the limits. A bottom node at height 0.04 bends the side by 2 atan(0.04) =
  // 4.6 degrees, and one at x = 0.81 makes steps of 1.19 and 0.81, a ratio of 1.47. Grading is
  // compared between opposite sides: 1 then 3 upwards on the right needs the same on the left.
  const struct {
    const char* name;
    loop outline;
    bool four_sided;
  } cases[] = {
      {"one cell", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true},
      {"corners of 48 degrees", {{0, 0}, {2, 0}, {2.9, 1}, {0.9, 1}}, true},
      {"corners of 42 degrees", {{0, 0}, {2, 0}, {3.1, 1}, {1.1, 1}}, false},
      {"a dent of 4.6 degrees", with_bottom_node({1, 0.04}), true},
      {"a dent of 5.7 degrees", with_bottom_node({1, 0.05}), false},
      {"steps in a ratio of 1.47", with_bottom_node({0.81, 0}), true},
      {"steps in a ratio of 1.53", with_bottom_node({0.79, 0}), false},
      {"opposite sides graded alike", {{0, 0}, {1, 0}, {5, 0}, {5, 1}, {5, 4}, {1, 4}, {0, 4}, {0, 1}}, true},
      {"graded against each other", {{0, 0}, {1, 0}, {5, 0}, {5, 1}, {5, 4}, {1, 4}, {0, 4}, {0, 3}}, false},
      {"unequal counts", {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {0, 2}}, false},
      {"three nodes", {{0, 0}, {1, 0}, {0, 1}}, false},
      {"three corners", support::polygon({{0, 0}, {2, 0}, {1, 1.7}}, 1), false},
      {"round", support::circle({0, 0}, 1, 12), false},
  };
  for (const auto& [name, outline, four_sided] : cases) {
    EXPECT_EQ(drawing{outline}.is_four_sided(), four_sided) << name;
    EXPECT_EQ(drawing{reversed(outline)}.is_four_sided(), four_sided) << name << ", clockwise";
  }
}

TEST(StructuredLoop, AnyOtherHardEntityRulesOutAGrid) {
  drawing with_node{square_of_8()}, with_chord{square_of_8()};
  with_node.hard.add_node(with_node.add_node({1, 1}));
  // Joins the middles of the bottom and top sides.
  with_chord.add_walk({1, 5});
  EXPECT_FALSE(with_node.is_four_sided());
  EXPECT_FALSE(with_chord.is_four_sided());
  EXPECT_FALSE((drawing{square_of_8(), reversed(square_of_8(0.5, 1.5))}.is_four_sided()));
}

TEST(Halving, KeepsTheCornersOfALoopAndOfItsHoles) {
  // Started one place on, the outer loop has its corners at odd numbers, and so does the reversed
  // hole. The skipped nodes are thus the even ones: the shape decides, not the numbering.
  const loop outer = started_at(square_of_8(), 1), hole = reversed(square_of_8(0.5, 1.5));
  EXPECT_EQ(drawing{outer}.skipped_nodes(), (std::set<unsigned>{0, 2, 4, 6}));
  EXPECT_EQ((drawing{outer, hole}.skipped_nodes()), (std::set<unsigned>{0, 2, 4, 6, 8, 10, 12, 14}));
}

TEST(Halving, KeepsTheEndsOfInterfacesAndOfOpenChains) {
  // Between the middles of two sides, so that the corners have to go.
  for (const bool both_ways : {false, true}) {
    drawing shared{square_of_8()};
    // The interface ends at nodes 1 and 5, which must stay. Each arc between them has four edges,
    // so 2, 4, 6 and 0 are skipped, and 8 in the interface.
    shared.add_walk({1, shared.add_node({1, 1}), 5});
    if (both_ways) shared.add_walk({5, 8, 1});
    EXPECT_EQ(shared.skipped_nodes(), (std::set<unsigned>{0, 2, 4, 6, 8}));

    drawing open{square_of_8()};
    // Nodes 8, 9 and 10. The ends stay and 9 is skipped, although the chain turns a right angle
    // there.
    open.add_walk({open.add_node({1, 1}), open.add_node({0.5, 1}), open.add_node({0.5, 0.5})});
    if (both_ways) open.add_walk({10, 9, 8});
    EXPECT_EQ(open.skipped_nodes(), (std::set<unsigned>{1, 3, 5, 7, 9}));
  }
}

TEST(Halving, FailsOnAnyOddChain) {
  const loop pentagon = support::circle({1, 1}, 3, 5);
  EXPECT_FALSE(drawing{pentagon}.halved());
  // Five and three edges make eight, but each loop is odd by itself.
  EXPECT_FALSE((drawing{pentagon, reversed(support::circle({1, 1}, 1, 3))}.halved()));

  drawing doubled{pentagon};
  // Walked back as well, the pentagon has ten directed edges but is still a chain of five.
  doubled.add_walk({0, 4, 3, 2, 1, 0});
  EXPECT_FALSE(doubled.halved());

  drawing odd_arcs{square_of_8()};
  // The interface has two edges, but it splits the square into arcs of three and five.
  odd_arcs.add_walk({1, odd_arcs.add_node({1, 1}), 4});
  EXPECT_FALSE(odd_arcs.halved());

  drawing odd_interface{square_of_8()};
  // Both arcs have four edges here; the interface is a single edge, walked both ways.
  odd_interface.add_walk({1, 5, 1});
  EXPECT_FALSE(odd_interface.halved());
}

}  // namespace
}  // namespace vorn::skerra
