/*
 * Feeds the triangulator outlines and hard edges that are difficult to recover, then input whose
 * hard edges and nodes contradict each other. The first group goes mainly through
 * expect_recovered, which meshes a job from its hard nodes alone and demands the enclosed area and
 * the node count of the input. Conflicts go through expect_conflict, which runs one job strictly
 * and leniently and demands the same lists of faulty and outside entities from both. Both helpers
 * take the job by const reference, so the two runs of a conflict start from the same input.
 */
#include <numbers>

#include "triangle_run.h"

namespace vorn::skerra::support {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

/// The validator looks for every hard edge and node, but excuses those that the run lists.
void expect_recovered(const job& given) {
  const job result = triangles_of(given, hard_nodes_only());
  // A fatal assertion leaves only this helper and not the test that called it, so a loop in the
  // caller goes on with its next outline.
  ASSERT_EQ(result.error_code, 0) << result.detail;
  EXPECT_THAT(result.warning_code, testing::AnyOf(0, warning_shape_quality));
  EXPECT_THAT(listed(result.faulty_edges), IsEmpty());
  // The ratio makes the tolerance relative, so that 1e-7 serves the unit circle as well as the
  // comb, whose teeth are up to 50 high.
  EXPECT_NEAR(result.area / enclosed_area(given), 1, 1e-7);
  // No node may be dropped, and none may be added to split an edge that is hard to recover.
  EXPECT_EQ(result.n_nodes, given.pos.cols());
}

/// The teeth differ in length, so that the tip of each lies beside a long edge of the next.
loop comb(unsigned teeth) {
  // This corner lies right below the outer side of the last tooth, as k = teeth - 1 gives k + 0.6
  // = teeth - 0.4. The outline then passes the teeth from right to left and returns along y = -1,
  // so it is counter-clockwise.
  loop corners{{teeth - 0.4, -1}};
  // The decrement inside the test lets the unsigned counter visit teeth - 1 down to 0; a test for
  // k >= 0 would hold forever.
  for (unsigned k = teeth; k-- > 0;) {
    // The product comes before the remainder: tooth 4 gives 28 and a top of 48, tooth 5 gives 35 %
    // 31 = 4 and a top of 24. As 7 and 31 share no divisor, up to 31 teeth all differ.
    const double top = 20 + k * 7 % 31;
    corners.insert(corners.end(), {{k + 0.6, 0}, {k + 0.6, top}, {1.0 * k, top}, {1.0 * k, 0}});
  }
  corners.push_back({0, -1});
  return corners;
}

/// A narrow band, whose two sides have their corners at different angles.
loop spiral() {
  const auto at = [](double angle, double outward) {
    // One turn adds 2 pi / 4, about 1.57, to the radius. That exceeds the width of 0.7, so
    // successive turns stay apart.
    const double radius = 8 + angle / 4 + outward;
    return xy{radius * std::cos(angle), radius * std::sin(angle)};
  };
  loop corners;
  for (unsigned k = 0; k <= 60; ++k) corners.push_back(at(0.5 * k, 0.7));
  // The inner side runs back from angle 30 to 0 in 96 steps of 0.3125, against 60 steps of 0.5 on
  // the outer side, and so closes the band into one loop.
  for (unsigned k = 97; k-- > 0;) corners.push_back(at(30.0 / 96 * k, 0));
  return corners;
}

/// One bank is a single edge, the other has many nodes.
loop slit_square(double width) {
  loop corners{{0, 0}, {1, 0}, {1, 0.5}, {0.1, 0.5}};
  // These 31 nodes run from x = 0.1 to x = 1 just above the single edge at y = 0.5, so the slit is
  // open to the right and lies outside the domain.
  for (unsigned k = 0; k <= 30; ++k) corners.push_back({0.1 + 0.03 * k, 0.5 + width});
  corners.insert(corners.end(), {{1, 1}, {0, 1}});
  return corners;
}

/// Far from the origin, rounding bends a straight row of nodes by about the tolerance, and swaps make slivers along it.
TEST(BoundaryRecovery, RecoversHardOutlinesAnywhere) {
  for (const auto& [name, outline] :
       {std::pair("comb", comb(25)), {"spiral", spiral()}, {"slit", slit_square(1e-6)}, {"circle", circle({}, 1, 64)}})
    for (const double offset : {0.0, 1e5}) {
      SCOPED_TRACE(testing::Message() << name << " at " << offset);
      loop moved = outline;
      // The squares of 0.8 and 0.6 add up to 1, so this is a rotation and keeps all lengths. The
      // braces build the whole point before p changes, so the new y still uses the old x.
      for (xy& p : moved) p = {offset + 0.8 * p.x - 0.6 * p.y, offset + 0.6 * p.x + 0.8 * p.y};
      expect_recovered(bounded_by({outline}));
      expect_recovered(bounded_by({moved}));
    }
}

TEST(BoundaryRecovery, RecoversRandomStars) {
  samples::source random;
  for (unsigned n = 4; n < 120; n += 3) {
    SCOPED_TRACE(n);
    loop star;
    for (unsigned k = 0; k < n; ++k) {
      // With unit() between 0 and 1 the angles can only rise, so the star never crosses itself.
      // Even for n = 4 a gap is at most 1.9 / 4 of a turn, less than half, which keeps the origin
      // inside.
      const double angle = 2 * std::numbers::pi * (k + 0.9 * random.unit()) / n, radius = 0.02 + random.unit();
      star.push_back({radius * std::cos(angle), radius * std::sin(angle)});
    }
    job given = bounded_by({star});
    // As n grows by 3, every other star is even and gets strongly stretched metrics; recovery must
    // not depend on them.
    if (n % 2 == 0) set_metrics(given, [&](xy) { return metric_of(1, 0.05, 3 * random.unit()); });
    expect_recovered(given);
  }
}

TEST(BoundaryRecovery, DrawsLongEdgesThroughCrowdsOfNodes) {
  samples::source random;
  for (const double jitter : {0.0, 0.9}) {  // without it, all is collinear and cocircular
    SCOPED_TRACE(jitter);
    job given = bounded_by({{{0, 0}, {25, 0}, {25, 25}, {0, 25}}, {{0.5, 0.4}, {24.5, 22.31}, {24.5, 22.3}}});
    for (unsigned j = 1; j < 25; ++j)
      for (unsigned i = 1; i < 24; ++i) {
        const xy p{i + jitter * random.unit(), j + jitter * random.unit()};
        // The long triangle runs clockwise and is a hole at most 0.01 high above its lower edge.
        // Nodes within 0.011 of that edge, measured vertically, are left out, because a node in
        // the hole would spoil the count in expect_recovered.
        if (std::abs(p.y - 0.4 - (p.x - 0.5) * 21.9 / 24) > 0.011) add_isolated_node(given, p);
      }
    expect_recovered(given);
  }
}

TEST(BoundaryRecovery, RepeatedAndDegenerateEdgesAreNoConflict) {
  job given = bounded_by({slit_square(1e-3)});
  // This repeats the long bank of the slit, and the next edge starts and ends at one node. Neither
  // may be reported.
  add_edge(given, 2, 3);
  add_edge(given, 5, 5);
  const job result = triangles_of(given, hard_nodes_only());
  EXPECT_EQ(result.error_code, 0);
  EXPECT_THAT(listed(result.faulty_edges), IsEmpty());
  EXPECT_THAT(listed(result.outside_edges), IsEmpty());
}

// Returns the column of the new edge in connectB, by which the result lists edges, and not a node
// id.
unsigned add_line(job& data, xy from, xy to) {
  const unsigned first = add_node(data, from);
  add_edge(data, first, add_node(data, to));
  return static_cast<unsigned>(data.connectB.cols() - 1);
}

/// Checks the error of a strict run and the warning of a lenient one, and returns the mesh of the latter.
job expect_conflict(const job& given, int error, int warning, const char* detail) {
  operating_mode_type_t3 mode = raw_triangles();
  const job refused = triangles_of(given, mode);
  EXPECT_EQ(refused.error_code, error);
  EXPECT_THAT(refused.detail, HasSubstr(detail));
  mode.strict_flag = false;
  const job tolerated = triangles_of(given, mode);
  EXPECT_EQ(tolerated.error_code, 0);
  EXPECT_EQ(tolerated.warning_code, warning);
  EXPECT_THAT(tolerated.detail, HasSubstr(detail));
  // The domain must have an area of 1 once its holes are taken out, which binds every caller.
  EXPECT_NEAR(tolerated.area, 1, 1e-12);
  // The strict run has to fill these lists although it fails.
  EXPECT_EQ(listed(refused.faulty_edges), listed(tolerated.faulty_edges));
  EXPECT_EQ(listed(refused.outside_edges), listed(tolerated.outside_edges));
  EXPECT_EQ(listed(refused.outside_nodes), listed(tolerated.outside_nodes));
  return tolerated;
}

TEST(HardEntities, OfTwoCrossingEdgesTheFirstStays) {
  for (const auto& [half_width, half_height] : {std::pair(0.3, 0.05), {0.05, 0.3}}) {  // the shorter is Delaunay
    job given = square(4);
    // The first edge is 0.6 long and the second 0.1, then the other way round, so the order of
    // input must decide and not the length.
    const unsigned first = add_line(given, {0.5 - half_width, 0.5}, {0.5 + half_width, 0.5});
    const unsigned second = add_line(given, {0.5, 0.5 - half_height}, {0.5, 0.5 + half_height});
    const job result = expect_conflict(given, error_edge, warning_edge, "intersected by another hard edge");
    EXPECT_THAT(listed(result.faulty_edges), ElementsAre(first, second));
    EXPECT_THAT(listed(result.outside_edges), ElementsAre(second));
    EXPECT_THAT(listed(result.outside_nodes), IsEmpty());
  }
}

TEST(HardEntities, NodesOnAnEdgeGiveWayToIt) {
  job given = square(2);
  const unsigned first = add_isolated_node(given, {0.125, 0}), second = add_isolated_node(given, {0.25, 0});
  const job result = expect_conflict(given, error_node, warning_node, "in hard entity");
  EXPECT_THAT(listed(result.faulty_edges), ElementsAre(0));
  EXPECT_THAT(listed(result.outside_edges), IsEmpty());
  EXPECT_THAT(listed(result.outside_nodes), ElementsAre(first, second));
}

TEST(HardEntities, AnEdgeGivesWayToTheNodeOfAnEarlierOne) {
  job given = square(4);
  add_line(given, {0.5, 0.5}, {0.5, 0.75});
  const unsigned across = add_line(given, {0.25, 0.5}, {0.75, 0.5});
  const job result = expect_conflict(given, error_node, warning_node, "in hard entity");
  // Contains leaves open whether other edges are listed as faulty too, while the list of outside
  // edges must hold this one alone.
  EXPECT_THAT(listed(result.faulty_edges), testing::Contains(across));
  EXPECT_THAT(listed(result.outside_edges), ElementsAre(across));
}

TEST(HardEntities, OfTwoNodesInOnePlaceThatOfTheBoundaryStays) {
  // With four edges to a side there are 16 boundary nodes, and each gets a twin in turn.
  for (unsigned node = 0; node < 16; ++node) {  // for some, the twin is inserted first
    SCOPED_TRACE(node);
    job given = square(4);
    const unsigned twin = add_isolated_node(given, position(given, node));
    const job result = expect_conflict(given, error_node, warning_node, "in hard entity");
    EXPECT_THAT(listed(result.outside_nodes), ElementsAre(twin));
    EXPECT_THAT(listed(result.faulty_edges), IsEmpty());
  }
}

/// The four nodes are cocircular, so an insertion may pick the other diagonal.
TEST(HardEntities, ExchangingTwinNodesLosesNoEdge) {
  for (unsigned n = 4; n < 16; ++n)
    for (const bool rising : {false, true}) {
      SCOPED_TRACE(testing::Message() << n << ' ' << rising);
      job given = square(n);
      const unsigned low = add_isolated_node(given, {0.25, 0.25}), side = add_isolated_node(given, {0.375, 0.25});
      const unsigned high = add_isolated_node(given, {0.375, 0.375}), other = add_isolated_node(given, {0.25, 0.375});
      rising ? add_edge(given, low, high) : add_edge(given, side, other);
      for (const unsigned node : {low, side, high, other}) add_isolated_node(given, position(given, node));
      set_metrics(given, [&](xy) { return metric_of(1.0 / n, 1.0 / n); });
      const job result = expect_conflict(given, error_node, warning_node, "in hard entity");
      EXPECT_THAT(listed(result.outside_edges), IsEmpty());
      // One node of each of the four pairs has to go. Only the count is checked, so either twin
      // may stay, as long as the hard diagonal survives.
      EXPECT_EQ(result.outside_nodes.size(), 4U);
    }
}

TEST(HardEntities, ThoseOutsideAreListedAndSetNoSizes) {
  job given = square(4);
  const unsigned stray = add_node(given, {-0.01, -0.01});
  // This edge is only 0.014 long. If it counted, node 0 would get a smaller size than the 0.25
  // expected below.
  add_edge(given, 0, stray);
  const job result = expect_conflict(given, error_node, warning_node, "located outside the domain");
  EXPECT_THAT(listed(result.outside_nodes), ElementsAre(stray));
  EXPECT_THAT(listed(result.outside_edges), ElementsAre(16));
  EXPECT_THAT(listed(result.faulty_edges), IsEmpty());
  EXPECT_EQ(result.n_hard_nodes, 16U);
  EXPECT_EQ(result.n_hard_edges, 16U);
  EXPECT_NEAR(sizes_at(result, 0).x, 0.25, 1e-12);
}

TEST(HardEntities, AnEdgeMayBeOutsideWithBothEndsInside) {
  // The area of 1.25 less the hole's 0.25 gives the 1 that expect_conflict demands.
  job given = bounded_by({rectangle({0, 0}, {1.25, 1}, 0.25)});
  const unsigned hole = add_loop(given, {{0.25, 0.25}, {0.25, 0.75}, {0.75, 0.75}, {0.75, 0.25}});
  // The diagonal joins two opposite corners of the hole, so its ends belong to the mesh while all
  // between them lies outside.
  add_edge(given, hole, hole + 2);
  const job result = expect_conflict(given, error_edge, warning_edge, "Hard edge(s) located outside the domain");
  EXPECT_THAT(listed(result.outside_edges), ElementsAre(given.connectB.cols() - 1));
  EXPECT_THAT(listed(result.faulty_edges), IsEmpty());
}

TEST(HardEntities, AnOpenContourEnclosesNothing) {
  job given;
  for (const xy p : circle({}, 1, 8)) add_node(given, p);
  // Seven edges join eight nodes, and the one from node 7 back to node 0 is left out.
  for (unsigned k = 0; k < 7; ++k) add_edge(given, k, k + 1);
  for (const bool strict : {true, false}) {
    operating_mode_type_t3 mode;
    mode.strict_flag = strict;
    const job result = triangles_of(given, mode);
    // Leniency does not help here: both runs fail with the same code, and the detail differs.
    EXPECT_EQ(result.error_code, error_boundary_not_closed);
    EXPECT_THAT(result.detail, HasSubstr(strict ? "831" : "843"));
    EXPECT_EQ(result.outside_edges.size(), 7U);
  }
}

}  // namespace
}  // namespace vorn::skerra::support
