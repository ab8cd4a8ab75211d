/*
 * Exercises meshing into quadrilaterals only, mostly through whole jobs and twice by driving the
 * converter on a hand-made triangle. The boundary is first halved by skipping every second contour
 * node, then triangles are paired, and finally the elements are split into quadrilaterals. Many
 * cases therefore concern contours that are sound as given but odd, crossing, flat or misplaced
 * once halved. Results go through one helper that validates them against the input, and expected
 * failures through a second one that also runs the refused record again.
 */
#include <gmock/gmock.h>

#include "kernel/arrays/array_routines.h"
#include "quad/all_quad_converter.h"
#include "support/domains.h"
#include "support/mesh_validator.h"
#include "support/runs.h"

namespace vorn::skerra {
namespace {

using namespace support;
using testing::StartsWith;

// Lets the error code choose the validator: zero has the mesh checked against the input, anything
// else the way the job failed. An empty string means that no fault was found.
job meshed(const job& given, const mesher::operating_mode_type& mode = {}) {
  job result = unjudged_result_of(given, mode);
  EXPECT_EQ(result.error_code == 0 ? mesh_fault(given, mode, result) : outcome_fault(given, mode, result), "");
  return result;
}

/// The refusal, after which the same record must still give a mixed mesh.
job refused(const job& given) {
  const job refusal = meshed(given);
  mesher mixed;
  mixed.mode.all_quad_flag = false;
  // The second run starts from the refused record, not from the input, so nothing that the failure
  // left there may disturb it.
  job again = refusal;
  mixed.run(again);
  EXPECT_EQ(mesh_fault(given, mixed.mode, again), "");
  return refusal;
}

TEST(AllQuad, KeepsAHardCentreThatABetterPatternWouldDrop) {
  // A regular hexagon that was halved to a triangle, with the centre close to the first corner.
  std::vector<point> coords;
  for (const xy p : circle({0, 0}, 1, 6)) coords.push_back({p.x, p.y});
  coords.push_back({0.55, 0});
  mesh_core_q4 mesh;
  mesh.assign_nodes(coords, std::vector<metric>(7, {1, 0, 1}));
  mesh.assign_elements({{0, 2, 4, no_id}}, {1});
  for (unsigned node = 0; node < 7; ++node) mesh.hard_entities.add_node(node);

  // The first list holds the coarse edges and the second the node skipped on each, so {0, 2}
  // passes over node 1.
  all_quad_converter converter(mesh, nullptr, {{{0, 2}, {2, 4}, {4, 0}}, {1, 3, 5}});
  ASSERT_TRUE(converter.pair_triangles(std::array{hard_centre{0, 6}}, {}));
  ASSERT_TRUE(converter.split_elements_into_quads());
  EXPECT_TRUE(mesh.is_used(6));
}

TEST(AllQuad, ASkippedNodeWithoutAMetricTakesTheSizeBetweenItsNeighbors) {
  std::vector<point> coords;
  for (const xy p : circle({0, 0}, 1, 6)) coords.push_back({p.x, p.y});
  const auto size = metric::isotropic;
  mesh_core_q4 mesh;
  mesh.assign_nodes(coords, {size(1), {}, size(3), size(7), size(1), size(1)});
  mesh.assign_elements({{0, 2, 4, no_id}}, {1});
  for (unsigned node = 0; node < 6; ++node) mesh.hard_entities.add_node(node);

  // Node 1 has no metric and lies between sizes 1 and 3, so it takes 2. Node 3 keeps its own 7,
  // although its neighbors have 3 and 1.
  ASSERT_TRUE(all_quad_converter(mesh, nullptr, {{{0, 2}, {2, 4}, {4, 0}}, {1, 3, 5}}).pair_triangles({}, {}));
  EXPECT_NEAR(mesh.metrics[1].m11, size(2).m11, 1e-12);
  EXPECT_EQ(mesh.metrics[3], size(7));
}

TEST(AllQuad, KeepsCrowdedHardNodesHoweverTheyAreGiven) {
  mesher::operating_mode_type mode;
  mode.refine_flag = false;  // leaves small balls of triangles, one inside the other
  for (const bool as_edges : {false, true})
    for (unsigned count = 2; count < 10; ++count) {
      job given = disc(6);
      for (unsigned k = 0; k < count; ++k) {
        const unsigned node = add_node(given, {0.05 * k * std::cos(2.4 * k), 0.05 * k * std::sin(2.4 * k)});
        // An edge from a node to itself is the other way to give a hard node, and both ways must
        // end alike.
        as_edges ? add_edge(given, node, node) : void(given.isolated_nodes.push_back(node));
      }
      const job result = meshed(given, mode);
      ASSERT_EQ(result.error_code, 0) << count;
      // Entries 0 to 5 belong to the contour and the next ones to the added nodes, so a no_id here
      // would be a given node that got lost.
      EXPECT_THAT(std::vector(result.ancestors.begin(), result.ancestors.begin() + 6 + count),
                  testing::Each(testing::Ne(no_id)));
    }
}

TEST(AllQuad, ALoopOfFourEdgesStaysTheHoleOrSubdomainThatItIs) {
  // Four edges halve to two between the same pair of nodes, which enclose no area.
  const loop outer = circle({0, 0}, 1, 22), inner = circle({0.1, 0.2}, 0.2, 4);
  for (const bool outer_clockwise : {false, true})
    for (const bool inner_clockwise : {false, true})
      for (const unsigned rule : {0U, 1U, 2U}) {
        SCOPED_TRACE(testing::Message() << outer_clockwise << inner_clockwise << " rule " << rule);
        mesher::operating_mode_type mode;
        mode.subdomain_rule = rule;
        const job result = meshed(
            bounded_by({outer_clockwise ? reversed(outer) : outer, inner_clockwise ? reversed(inner) : inner}), mode);
        // Rule 1 fills the inner loop whatever its direction, rule 2 leaves it empty, and rule 0
        // fills it only if both loops run the same way. Its area is 2 * 0.2 * 0.2 = 0.08.
        const bool filled = rule == 1 || (rule == 0 && outer_clockwise == inner_clockwise);
        EXPECT_EQ(result.error_code, 0);
        EXPECT_NEAR(result.area, enclosed_area(disc(22)) - (filled ? 0 : 0.08), 1e-12);
      }
}

TEST(AllQuad, RefusesOddContoursEvenIfTheirSumIsEven) {
  // The second job has 15 + 5 = 20 edges, so a test of the total alone would let it pass.
  for (const job& given : {disc(15), bounded_by({circle({0, 0}, 1, 15), reversed(circle({0, 0}, 0.3, 5))})}) {
    const job result = refused(given);
    EXPECT_EQ(result.error_code, -107);
    EXPECT_STREQ(result.message, "BOUNDARY PARITY ERROR");
    EXPECT_THAT(result.detail, StartsWith("Enforce parity on all boundaries"));
  }
}

TEST(AllQuad, NamesTheHostsEdgesWhenTheHalvedContoursCross) {
  // The hole reaches out of either triangle that the hexagon can be halved to.
  const job given = bounded_by({circle({0, 0}, 1, 6), reversed(circle({0, 0}, 0.7, 20))});
  const job result = refused(given);
  EXPECT_EQ(result.error_code, -108);
  EXPECT_STREQ(result.message, "IRREGULAR BOUNDARY ERROR");
  EXPECT_STREQ(result.detail, "Discretize more the contours.");
  EXPECT_FALSE(result.faulty_edges.empty());
  EXPECT_EQ(result.faulty_edges.size() % 2, 0U);  // two for each coarse edge
  for (const unsigned column : result.faulty_edges) EXPECT_LT(column, given.connectB.cols());
}

TEST(AllQuad, RefusesAContourThatTheHalvingLeavesOutside) {
  // It lies in a corner of the hexagon that is cut off, as a hole or as a subdomain.
  const loop inner = circle({0.75, 0}, 0.08, 6);
  for (const loop& directed : {reversed(inner), inner}) {
    const job result = refused(bounded_by({circle({0, 0}, 1, 6), directed}));
    EXPECT_EQ(result.error_code, -108);
    EXPECT_STREQ(result.detail, "Discretize more irregular boundaries\nFile = delaunay_q4, line = 957.\n");
  }
}

TEST(AllQuad, ListsOnceWhatEitherRunFindsOutside) {
  job given = disc(6);
  // Outside both contours, outside the halved one only, and inside both.
  for (const xy p : {xy{3, 0}, {0.75, 0}, {0.1, 0.1}}) given.isolated_nodes.push_back(add_node(given, p));
  // A line whose middle node, 10, the coarse run never sees.
  for (const xy p : {xy{2, 2}, {2, 3}, {2, 4}}) add_node(given, p);
  add_edge(given, 9, 10);
  add_edge(given, 10, 11);
  mesher::operating_mode_type mode;
  mode.strict_flag = false;
  const job result = meshed(given, mode);
  EXPECT_EQ(result.error_code, 0);
  // Of the isolated nodes 6 to 8 only 8 is inside both contours. Node 6 is outside for the coarse
  // and the fine run alike and must still appear once. The contour has edges 0 to 5, so the line
  // has 6 and 7.
  EXPECT_THAT(entries_of(result.outside_nodes), testing::UnorderedElementsAre(6, 7, 9, 10, 11));
  EXPECT_THAT(entries_of(result.outside_edges), testing::ElementsAre(6, 7));
}

TEST(AllQuad, NamesTheEdgesOfAQuadrilateralThatStaysFolded) {
  // The corner at (0, 0) points inwards, so these four edges cannot bound a convex quadrilateral.
  const loop dart{{-0.2, -0.1}, {0, 0}, {0.2, -0.1}, {0, 0.2}};
  const job result = refused(bounded_by({circle({0, 0}, 1, 22), dart}));
  EXPECT_EQ(result.error_code, -108);
  EXPECT_STREQ(result.detail, "Discretize more irregular boundaries.\nFile = delaunay_q4, line = 285.\n");
  // The outer circle takes columns 0 to 21, which leaves 22 to 25 for the dart.
  EXPECT_THAT(std::vector(result.faulty_edges.begin(), result.faulty_edges.end()),
              testing::IsSupersetOf({22U, 23U, 24U, 25U}));
}

TEST(AllQuad, RefusesALoopOfFourEdgesThatIsGivenBothWays) {
  job given = disc(22);
  const unsigned first = add_loop(given, circle({0.1, 0.2}, 0.2, 4));
  // Each edge is repeated from its end to its start, so the loop has no single direction that
  // could tell a hole from a subdomain.
  for (unsigned k = 0; k < 4; ++k) add_edge(given, first + (k + 1) % 4, first + k);
  const job result = refused(given);
  EXPECT_EQ(result.error_code, -108);
  EXPECT_STREQ(result.detail, "Discretize more irregular boundaries\nFile = delaunay_q4, line = 957.\n");
}

}  // namespace
}  // namespace vorn::skerra
