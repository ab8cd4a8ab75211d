// The optimiser of mixed meshes. With assertions on, it checks its own books after each sweep of every test here.

#include "optim/optimizer_q4.h"

#include "optim/given_meshes.h"
#include "support/mesh_validator.h"
#include "support/runs.h"

namespace vorn::skerra {
namespace {

using namespace samples;
using support::job;
using support::quad_grid;
using support::valid_mesh_of;
using settings = mesher::operating_mode_type;

/// Sizes weigh much, which calls for the most changes.
settings regularizing(bool all_quad) {
  // Basic mode 1 hands the mesher finished elements to work on, so what changes between input and
  // result is the optimiser's doing. Settings that are not named here keep their defaults.
  return {.basic_mode = 1, .all_quad_flag = all_quad, .optim_level = 6, .shape_weight = 0.1};
}

// A null flag leaves none of these kinds of change allowed, which the tests of an untouched mesh
// rely on.
settings only(bool settings::*flag, bool all_quad = true) { return support::with_only(flag, regularizing(all_quad)); }

// Eight cells on a side of length 1, at size 1/8: the sizes fit on the whole, and just the shaking
// is left to mend.
job shaken() { return with_metrics(quad_grid(8, 0.24), uniform(1.0 / 8)); }

// Generates the mesh at one size and then gives its nodes another: too_fine is meshed at 0.4 / 6 =
// 0.067 and then asks for 1 / 6 = 0.167, too_coarse is meshed at 3 / 12 = 0.25 and then asks for 1
// / 12 = 0.083. The wanted metrics must be set last, after the mesher has used its own uniform
// one.
job mesh_of(const misfit& fit, bool all_quad) {
  const settings mode = fit.generating(settings{.all_quad_flag = all_quad, .structured_flag = false});
  return with_metrics(valid_mesh_of(support::square(fit.edges), mode), fit.wanted());
}

// Exchanging corners 0 and 2 turns a, b, c, d into c, b, a, d, which is the same ring walked
// backwards. It serves triangles as well, because their no_id stays in the fourth row.
job clockwise(job data) {
  for (unsigned e = 0; e < data.connectM.cols(); ++e) std::swap(data.connectM(0, e), data.connectM(2, e));
  return data;
}

// Stricter than equal topology: the order of the elements, and the corner that each starts from,
// must agree too.
bool same_elements(const job& a, const job& b) {
  return columns_of<mixed_element>(a.connectM) == columns_of<mixed_element>(b.connectM);
}

TEST(OptimizerQ4, SmoothingRestoresAShakenGridInAnyMetric) {
  // A stretched and turned copy of the grid is as good in the metric that is stretched and turned with it.
  for (const auto& [stretch, angle] : {std::pair(1.0, 0.0), {6, 0}, {0.2, 0}, {4, 0.7}}) {
    SCOPED_TRACE(stretch);
    job given = quad_grid(8, 0.24);
    for (unsigned node = 0; node < given.pos.cols(); ++node) {
      // The stretch comes before the turn, so that the axes of the metric below, turned by the
      // same angle, still run along the cells.
      const double x = stretch * given.pos(0, node), y = given.pos(1, node);
      given.pos(0, node) = x * std::cos(angle) - y * std::sin(angle);
      given.pos(1, node) = x * std::sin(angle) + y * std::cos(angle);
    }
    // With a stretch of 6 the cells are about 6/8 by 1/8, and these are the two sizes asked for,
    // so an unshaken cell would measure one by one.
    const support::tensor turned = support::metric_of(stretch / 8, 1.0 / 8, angle);
    support::set_metrics(given, [&](support::xy) { return turned; });
    settings mode = only(&settings::smoothing_flag);
    // Shape has to count for more than in regularizing(), since smoothing cannot change the number
    // of elements to suit the sizes.
    mode.shape_weight = 0.6;
    const job result = valid_mesh_of(given, mode);
    // Smoothing alone may move nodes, but must leave the connections and the numbering as they
    // were.
    EXPECT_TRUE(same_elements(given, result));
    EXPECT_LT(result.qmin_in, 0.5);
    EXPECT_GT(result.qmin, stretch == 1 ? 0.9 : 0.7);
  }
}

TEST(OptimizerQ4, LeavesAMeshAloneIfItIsPerfectOrNothingIsAllowed) {
  settings no_effort = regularizing(false);
  no_effort.optim_level = 0;
  // Three separate reasons for doing nothing: a regular grid with every change allowed, a shaken
  // grid at level 0, and a shaken grid with the flags off.
  const std::pair<job, settings> cases[] = {
      {quad_grid(6), regularizing(false)}, {shaken(), no_effort}, {shaken(), only(nullptr)}};
  for (const auto& [given, mode] : cases) {
    const job result = valid_mesh_of(given, mode);
    EXPECT_TRUE(same_elements(given, result));
    // Nodes can be compared by number here, because the elements were just found to be the same.
    for (unsigned node = 0; node < given.pos.cols(); ++node)
      for (unsigned i = 0; i < 2; ++i) ASSERT_NEAR(result.pos(i, node), given.pos(i, node), 1e-9);
  }
}

TEST(OptimizerQ4, CoarsensAndRefinesTowardsTheMetric) {
  for (const misfit& fit : {too_fine, too_coarse})
    for (const bool all_quad : {false, true}) {
      // Each misfit is tried twice, with sizes from the nodes alone and with a background mesh of
      // the same uniform field, and must meet the same bounds both times.
      const job plain = mesh_of(fit, all_quad);
      for (const job& given : {plain, with_background(plain, fit.wanted())}) {
        SCOPED_TRACE(testing::Message() << fit.factor << ", all-quad " << all_quad);
        const job result = valid_mesh_of(given, regularizing(all_quad));
        // A factor below 1 means elements smaller than wanted, so nodes have to go, and the sides
        // that remain must mostly come near unit length. The coarse mesh is only asked to gain
        // nodes.
        if (fit.factor < 1) {
          EXPECT_LT(result.n_nodes, 0.8 * given.n_nodes);
          EXPECT_GT(share_of_unit_sides(result, fit.wanted()), 0.8);
        } else {
          EXPECT_GT(result.n_nodes, given.n_nodes);
        }
        EXPECT_GT(mean_quality(result), 0.7);
        // Reads as an implication: an all-quad run must not leave a triangle behind, while a mixed
        // run may.
        EXPECT_TRUE(!all_quad || result.n_triangles == 0);
      }
    }
}

TEST(OptimizerQ4, MergedAndMovedNodesTakeTheMetricOfTheBackground) {
  const double size = 1.0 / too_fine.edges;
  // The nodes ask for 1/6, but the background for 0.8/6 at x = 0 and 1.2/6 at x = 1. A node that
  // kept or averaged the old metrics would be off by up to a fifth, far more than the 0.01
  // allowed. The measure is 1 if no node has moved, so an idle run fails too.
  const job given = under_graded_background(mesh_of(too_fine, false), size);
  settings mode = regularizing(false);
  mode.node_insertion_flag = false;  // the local operations interpolate between nodes
  EXPECT_LT(departure_from_background(given, valid_mesh_of(given, mode), size), 0.01);
}

TEST(OptimizerQ4, NodesComeAndGoOnlyWithTheirFlags) {
  const job fine = mesh_of(too_fine, true), coarse = mesh_of(too_coarse, false);
  // These two runs have a single flag each, which shows that insertion and removal work without
  // help from the others.
  EXPECT_GT(valid_mesh_of(coarse, only(&settings::node_insertion_flag, false)).n_nodes, coarse.n_nodes);
  EXPECT_LT(valid_mesh_of(fine, only(&settings::node_removal_flag)).n_nodes, fine.n_nodes);

  // Either flag is enough to hold the node count down when switched off, even with the other kinds
  // of change still allowed.
  for (const auto flag : {&settings::node_insertion_flag, &settings::refine_flag}) {
    settings mode = regularizing(false);
    mode.*flag = false;
    EXPECT_LE(valid_mesh_of(coarse, mode).n_nodes, coarse.n_nodes);
  }
  settings mode = regularizing(true);
  mode.node_removal_flag = mode.smoothing_flag = false;
  // With removal and smoothing both off, each old place must still be in use, though new ones may
  // have joined. Smoothing has to be off as well, because a moved node would look like a removed
  // one. std::ranges::includes needs sorted ranges, which the sets are.
  EXPECT_TRUE(std::ranges::includes(used_places(valid_mesh_of(fine, mode)), used_places(fine)));
}

TEST(OptimizerQ4, CollapsesATinyTriangleWhateverTheFlagsSay) {
  job given = quad_grid(2);
  // Node 9 lies 0.02 to the right of the centre node 4, and the two triangles listed last fill the
  // sliver between them.
  const unsigned twin = support::add_node(given, {0.52, 0.5});
  given.connectM = matrix_of<unsigned>(std::vector<mixed_element>{
      {0, 1, 4, 3}, {3, 4, 7, 6}, {1, 2, 5, twin}, {twin, 5, 8, 7}, {1, twin, 4, no_id}, {4, twin, 7, no_id}});
  // Only insertion is allowed, so neither removal nor smoothing can account for the sliver's
  // going.
  const job result = valid_mesh_of(with_metrics(given, uniform(0.5)), only(&settings::node_insertion_flag, false));
  // Merging nodes 4 and 9 uses up both triangles and leaves the four quadrilaterals, meeting at
  // the midpoint (0.5 + 0.52) / 2 = 0.51.
  EXPECT_EQ(result.n_elements, 4U);
  EXPECT_TRUE(used_places(result).contains({0.51, 0.5}));
}

TEST(OptimizerQ4, ReconnectsOnlyWithTheTopologyFlag) {
  // Two unit squares, but parted from corner to corner and not across the middle.
  const job given = with_metrics(
      given_mesh<mixed_element>({{0, 0}, {1, -0.1}, {2, 0}, {2, 1}, {1, 1.1}, {0, 1}}, {{0, 1, 2, 3}, {3, 4, 5, 0}}),
      uniform(1));
  // Both elements share the long side from node 0 to node 3. Replacing it by the side from node 1
  // to node 4 gives two nearly square cells on the same six nodes, hence equal places and a much
  // better least quality.
  const job result = valid_mesh_of(given, only(&settings::topology_change_flag));
  EXPECT_EQ(used_places(result), used_places(given));
  EXPECT_GT(result.qmin, 0.8);
  // The same mesh with another flag must keep its poor elements, which shows that the topology
  // flag did the work above.
  EXPECT_TRUE(same_elements(valid_mesh_of(given, only(&settings::node_removal_flag)), given));
}

TEST(OptimizerQ4, PairsTrianglesAsFarAsQuadrilateralsArePreferred) {
  // 64 cells become 128 triangles, so each quadrilateral in the result has to come from pairing.
  const job given = cut_into_triangles<mixed_element>(shaken());
  settings mode = regularizing(false);
  mode.shape_weight = 0.6;
  const job usual = valid_mesh_of(given, mode);
  EXPECT_GT(usual.n_quads, 3 * usual.n_triangles);
  // With no weight on quadrilaterals there must be no pairing at all, even though the shapes would
  // gain from it.
  mode.quad_weight = 0;
  EXPECT_EQ(valid_mesh_of(given, mode).n_quads, 0U);
}

TEST(OptimizerQ4, TheNodesLimitHoldsInsertionBack) {
  const job given = mesh_of(too_coarse, false);
  // Runs the same mesh with nothing but the limit changed and returns the node count, so that the
  // results can be compared with each other.
  const auto nodes_under = [&](unsigned limit) {
    settings mode = regularizing(false);
    mode.nodes_limit = limit;
    return valid_mesh_of(given, mode).n_nodes;
  };
  // A limit below the present count must merely stop growth. It does not ask for nodes to be
  // removed, and must not wrap round into a huge budget.
  EXPECT_LE(nodes_under(given.n_nodes - 10), given.n_nodes);
  EXPECT_LE(nodes_under(given.n_nodes), given.n_nodes);
  // The budget counts the splits of edges, and not the nodes of the local operations.
  EXPECT_LT(nodes_under(given.n_nodes + 2), nodes_under(UINT_MAX));
}

TEST(OptimizerQ4, KeepsHardLinesHardNodesAndAnUndeclaredRim) {
  constexpr unsigned n = 8;
  for (const double factor : {3.0, 0.4})
    for (const bool all_quad : {false, true}) {
      const job cells = all_quad ? quad_grid(n, 0.24) : cut_into_triangles<mixed_element>(quad_grid(n, 0.24));
      // Factor 3 asks for longer cells and 0.4 for shorter ones, along an axis turned by 0.4, so
      // the optimiser is pressed both to remove nodes and to add them.
      job given = with_metrics(cells, [&](support::xy) { return support::metric_of(factor / n, 1.0 / n, 0.4); });
      divide_grid(given, n);
      // With 9 nodes to a row these are nodes 21 and 59, in rows 2 and 6, one on each side of the
      // hard line in row 4.
      given.isolated_nodes = vector_of(std::vector{2 * (n + 1) + 3, 6 * (n + 1) + 5});
      const job result = valid_mesh_of(given, regularizing(all_quad));
      // Guards the checks below, which an idle run would pass.
      EXPECT_NE(used_places(result), used_places(given));
      // The area of colour 1 stays the same only if the line between the colours has kept its
      // place.
      EXPECT_NEAR(area_of_color(result, 1), area_of_color(given, 1), 1e-12);
      // A side without a neighbour is a rim side, and a triangle adds one more no_id for its empty
      // fourth slot. The rim was not declared by edges, yet it must still have its 4 * 8 = 32
      // sides, neither split nor merged.
      EXPECT_EQ(std::ranges::count(result.neighbors.as_vector(), no_id), 4 * n + result.n_triangles);
    }
}

TEST(OptimizerQ4, AClockwiseMeshIsImprovedAndComesBackClockwise) {
  for (const job& given : {shaken(), cut_into_triangles<mixed_element>(shaken())}) {
    const job result = valid_mesh_of(clockwise(given), regularizing(false));
    EXPECT_GT(result.qmin, result.qmin_in + 0.1);
    // The signed area of the unit square is -1 when its elements run clockwise, so the sign shows
    // that the sense was restored.
    EXPECT_NEAR(area_of_color(result, 1), -1, 1e-12);
  }
}

TEST(OptimizerQ4, UnfoldsAFreeNodeAndReportsAHardOne) {
  job given = with_metrics(quad_grid(4), uniform(0.25));
  // Node 12 is the centre, at (0.5, 0.5). The next cell's diagonal is the line x + y = 1.25, and
  // 0.64 + 0.64 = 1.28 lies past it, so that cell is folded at this corner.
  given.pos(0, 12) = given.pos(1, 12) = 0.64;  // beyond the diagonal of the next cell
  settings mode = regularizing(true);
  const job mended = valid_mesh_of(given, mode);
  EXPECT_LT(mended.qmin_in, 0);
  EXPECT_GT(mended.qmin, 0.5);

  mode.smoothing_flag = false;
  // These are the four corners of the folded cell. With all of them hard the fold cannot be
  // mended, and has to be reported.
  given.isolated_nodes = vector_of(std::vector{12U, 13U, 17U, 18U});
  job result = clockwise(given);
  mesher(mode).run(result);
  EXPECT_EQ(result.error_code, error_degenerated_element);
  // A failed run must give the mesh back in its own sense as well. The fold does not disturb the
  // sum, because inner sides are counted once each way and cancel.
  EXPECT_NEAR(area_of_color(result, 1), -1, 1e-12);
}

TEST(OptimizerQ4, RefusesAMeshThatDoesNotConform) {
  // Adds nodes 9 and 10 to a grid of four cells and puts the extra elements in front of the grid's
  // own.
  const auto grid_with = [](std::vector<mixed_element> more) {
    job data = quad_grid(2);
    support::add_node(data, {0.6, 0.7});
    support::add_node(data, {0.4, 0.7});
    std::ranges::copy(columns_of<mixed_element>(data.connectM), std::back_inserter(more));
    data.connectM = matrix_of<unsigned>(more);
    return data;
  };
  job turned = quad_grid(2), dead = quad_grid(2);
  // Only element 1 is reversed, so it runs along its shared sides in the same direction as its
  // neighbours.
  std::swap(turned.connectM(0, 1), turned.connectM(2, 1));
  dead.colors = vector_of(std::vector{1U, 1U, UINT_MAX, 1U});
  // Most cases break the rule that a side has at most two elements, which run along it in opposite
  // ways. For instance, the side from 1 to 4 already belongs to two cells when triangle 1, 4, 9 is
  // added. In the last case the four cells round node 4 already close a ring, and the added
  // triangle touches it only at that node.
  const std::pair<const char*, job> cases[] = {
      {"one element turned", turned},
      {"a reserved colour", dead},
      {"an element twice", grid_with({{0, 1, 4, 3}})},
      {"three elements at an edge", grid_with({{1, 4, 9, no_id}})},
      {"a repeated corner", grid_with({{8, 9, 10, 9}})},
      {"an element on top of a closed ring", grid_with({{4, 9, 10, no_id}})},
  };
  for (const auto& [name, given] : cases) {
    job result = given;
    mesher(regularizing(false)).run(result);
    EXPECT_EQ(result.error_code, error_data) << name;
    EXPECT_STREQ(result.message, "NON CONFORMAL INPUT MESH") << name;
    EXPECT_EQ(support::outcome_fault(given, regularizing(false), result), "") << name;
  }
}

TEST(OptimizerQ4, NoNodeMovesUpToARepulsivePoint) {
  job given = quad_grid(2);
  // The centre node starts at x = 0.3 and would go back to 0.5, which the first run confirms. The
  // point at 0.7 is an unused node in both runs and is declared repulsive only for the second.
  given.pos(0, 4) = 0.3;
  const unsigned point = support::add_node(given, {0.7, 0.5});
  support::set_metrics(given, uniform(0.5));
  const settings mode = only(&settings::smoothing_flag);
  EXPECT_NEAR(valid_mesh_of(given, mode).pos(0, 4), 0.5, 0.02);
  given.repulsive_points = vector_of(std::vector{point});
  // The bound is 0.7 - 0.3535 = 0.3465, so the node has to stop well short of the 0.5 that it
  // reached before.
  EXPECT_LT(valid_mesh_of(given, mode).pos(0, 4), 0.7 - 0.707 * 0.5);
}

TEST(OptimizerQ4, AnInterruptionAtAnyMomentLeavesAValidMeshOrNone) {
  const job given = mesh_of(too_fine, false);
  settings mode = regularizing(false);
  mode.optim_level = 1;
  int polls_left = 0;
  mode.user_pointer = &polls_left;
  // Counts down and asks for a stop once the count is below zero: with a budget of 3, the first
  // three polls pass and the fourth stops the run.
  mode.interrupt_fn = [](void* left, double) { return --*static_cast<int*>(left) < 0; };
  // Each round lets one more poll pass. The loop ends with the first run that leaves some of its
  // budget unused, as that run was not interrupted, and by then a stop at each earlier poll has
  // been tried.
  for (int polls = 0; polls_left <= 0; ++polls) {
    polls_left = polls;
    job result = given;
    mesher(mode).run(result);
    // An interruption is not an error, so the code stays 0 and the mesh itself has to be checked.
    EXPECT_EQ(result.error_code, 0);
    EXPECT_EQ(support::outcome_fault(given, mode, result), "") << polls;
  }
}

TEST(OptimizerQ4, SplitsTheQuadrilateralsBelowTheLeastQuality) {
  const job given = support::disc(30);
  const auto worst_quad = [](const job& data) {
    // Relies on the quadrilaterals standing before the triangles in the result. There must be at
    // least one, since the minimum of an empty range is undefined.
    return std::ranges::min(std::span(data.shape_qualities.data(), data.n_quads));
  };
  settings mode{.all_quad_flag = false};
  // Makes sure that the default mesh has a quadrilateral below the threshold, or the next check
  // would prove nothing.
  ASSERT_LT(worst_quad(valid_mesh_of(given, mode)), 0.8);

  mode.min_quad_quality = 0.8;
  const job mixed = valid_mesh_of(given, mode);
  ASSERT_GT(mixed.n_quads, 0U);
  EXPECT_GE(worst_quad(mixed), 0.8);

  // No quadrilateral can reach this threshold, so each one has to be split.
  mode.min_quad_quality = 2;
  EXPECT_EQ(valid_mesh_of(given, mode).n_quads, 0U);
}

TEST(OptimizerQ4, MakesRoomForTheBoundaryNodesThatAnAllQuadMeshSkipped) {
  // The coarse mesh has a triangle for this hexagon, and the three other corners would fold its elements.
  const job given = support::bounded_by(
      {support::rectangle({0, 0}, {1, 1}, 0.125), support::reversed(support::circle({0.5, 0.5}, 0.4, 6))});
  // At level 0 the skipped corners are left out and the elements stay unfolded; the default run
  // below must still keep a positive margin.
  EXPECT_GT(valid_mesh_of(given, {.optim_level = 0}).qmin, 0);
  EXPECT_GT(valid_mesh_of(given, {}).qmin, 0.05);

  settings rigid = only(nullptr);
  // Back to meshing from the boundary, but with no change allowed that could make the room. The
  // run must then fail and name the edges at fault.
  rigid.basic_mode = 0;
  job refused = given;
  mesher(rigid).run(refused);
  EXPECT_EQ(refused.error_code, error_irregular_boundary);
  EXPECT_FALSE(refused.faulty_edges.empty());
  EXPECT_EQ(support::outcome_fault(given, rigid, refused), "");
}

/// A store with the mesh of a job, for what basic mode 1 cannot ask for or show.
struct loaded_mesh {
  mesh_core_q4 mesh;
  job codes;

  // Needs a job with metrics already set. Every element gets colour 1, and the qualities are
  // computed at the end because they depend on both nodes and elements.
  explicit loaded_mesh(const job& data) {
    mesh.assign_nodes(columns_of<point>(data.pos), columns_of<metric>(data.metrics));
    mesh.assign_elements(columns_of<mixed_element>(data.connectM), std::vector<unsigned>(data.connectM.cols(), 1));
    mesh.update_qualities();
  }

  // Checks the store after the run: the area must still be that of the unit square, and each
  // stored quality must equal one computed afresh, which would expose an operation that forgot to
  // update it.
  void regularize(const optim_settings& chosen, const quad_policy& policy) {
    optimizer_q4(mesh, nullptr, chosen, policy, message_handler({}, codes, 0, 1)).regularize();
    EXPECT_TRUE(mesh.holds_invariants());
    EXPECT_NEAR(mesh.area(), 1, 1e-12);
    for (const unsigned e : mesh.live_elements())
      ASSERT_NEAR(mesh.qualities[e], mesh.element_quality(mesh.connect[e]), 1e-12);
  }
};

TEST(OptimizerQ4, SparesTheQuadrilateralsIfItIsForTrianglesOnly) {
  job given = with_metrics(quad_grid(12, 0.24), uniform(1.0 / 12));
  std::vector<mixed_element> elements = columns_of<mixed_element>(given.connectM);
  const auto halves = columns_of<mixed_element>(cut_into_triangles<mixed_element>(given).connectM);
  constexpr unsigned quads = 72;
  elements.resize(quads);
  // The cutting keeps the order of the cells and makes two triangles of each, so the halves of
  // cell 72 start at 144. The mesh has 72 quadrilaterals and then 144 triangles.
  elements.insert(elements.end(), halves.begin() + 2 * quads, halves.end());
  given.connectM = matrix_of<unsigned>(elements);

  loaded_mesh store(given);
  store.regularize({}, {.triangles_only = true});
  // Shows that the triangles were worked on, so that the untouched quadrilaterals below mean
  // something.
  EXPECT_LT(store.mesh.count_live_elements(), elements.size());
  for (unsigned e = 0; e < quads; ++e) {
    ASSERT_TRUE(store.mesh.is_live(e) && store.mesh.connect[e] == elements[e]) << e;
    for (const unsigned node : elements[e])
      ASSERT_EQ(store.mesh.coords[node], (point{given.pos(0, node), given.pos(1, node)}));
  }
}

TEST(OptimizerQ4, MovesTwoNodesTogetherWhereNeitherGainsAlone) {
  // The two inner nodes of three by two cells lie equally low, so either leaves a poor cell to the other.
  job given;
  std::vector<mixed_element> cells;
  for (unsigned j = 0; j <= 2; ++j)
    for (unsigned i = 0; i <= 3; ++i) {
      // Nodes are numbered by rows of four. Just nodes 5 and 6, with i = 1 and 2 in the middle
      // row, are lowered from 0.5 to 0.05.
      const unsigned node = support::add_node(given, {i / 3.0, j == 1 && i % 3 != 0 ? 0.05 : j / 2.0});
      // A cell is added at its upper right corner, once its other three exist: for node 5 these
      // are 0, 1 and 4.
      if (i != 0 && j != 0) cells.push_back({node - 5, node - 4, node, node - 1});
    }
  given.connectM = matrix_of<unsigned>(cells);
  support::set_metrics(given, [](support::xy) { return support::metric_of(1.0 / 3, 0.5); });
  loaded_mesh store(given);
  const double worst = store.mesh.min_quality();
  optim_context<layout_q4> context{store.mesh};
  // Calls the relaxer directly, so that no swap or collapse can take credit for the gain.
  EXPECT_GT(node_relaxer_q4(context).relax(1, power_table(0.6)), 1.1);
  EXPECT_GT(store.mesh.min_quality(), 1.1 * worst);
  // Equal heights show that the two nodes moved as a pair.
  EXPECT_NEAR(store.mesh.coords[5].y, store.mesh.coords[6].y, 1e-12);
  EXPECT_TRUE(context.holds_invariants());
}

TEST(OptimizerQ4, AMovedNodeTakesTheMetricOfItsNewPlace) {
  const auto size_at = [](double x) { return 0.1 + 0.8 * x; };
  job given = quad_grid(2);
  // The node starts with size 0.1 + 0.8 * 0.7 = 0.66. Near the middle the field asks for about
  // 0.5, so a node that took its old metric along would miss the tolerance of 0.03 by far.
  given.pos(0, 4) = 0.7;
  support::set_metrics(given, [&](support::xy p) { return support::metric_of(size_at(p.x), size_at(p.x)); });
  loaded_mesh store(given);
  // Only smoothing is left on, so node 4 keeps its number and can be looked up afterwards.
  store.regularize({.insertion = false, .removal = false, .topology = false}, {});
  const site moved = store.mesh.site_of(4);
  EXPECT_LT(moved.position.x, 0.55);
  EXPECT_NEAR(1 / std::sqrt(moved.tensor.m11), size_at(moved.position.x), 0.03);
}

}  // namespace
}  // namespace vorn::skerra
