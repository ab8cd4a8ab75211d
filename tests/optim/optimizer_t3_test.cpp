// The optimiser of triangle meshes, through the triangle mesher. With assertions on, it checks its own books after
// each sweep of every test here.

#include "optim/given_meshes.h"
#include "support/mesh_validator.h"
#include "support/runs.h"
#include "triangle/delaunay_t3.h"

namespace vorn::skerra {
namespace {

using namespace samples;
using support::job;
using settings = operating_mode_type_t3;

constexpr unsigned given_mode = 1;
// The low weight of shape makes sizes count most, which calls for nodes to be added and removed.
const settings by_size{.basic_mode = given_mode, .optim_level = 6, .shape_weight = 0.1};

// Only the job part of the result is filled before the run, and only that part is returned. The
// mesher works on its own copy, so the given job can be used again for comparison.
job run(const job& given, const settings& mode) {
  data_type_t3 result;
  static_cast<job&>(result) = given;
  delaunay_t3(mode, result).run();
  return result;
}

// Like run(), but for meshes that should succeed: a fault is recorded as a failure of the calling
// test, which then goes on with the result.
job result_of(const job& given, const settings& mode) {
  const job result = run(given, mode);
  EXPECT_EQ(support::mesh_fault(given, {.basic_mode = mode.basic_mode}, result), "");
  return result;
}

settings only(bool settings::*flag) { return support::with_only(flag, by_size); }

// Has 2 * n * n triangles, with the two halves of a cell next to each other, as divide_grid()
// needs for its colours.
job grid(unsigned n, double shake) { return cut_into_triangles<triangle>(support::quad_grid(n, shake)); }

// Meshes the boundary at the wrong size first and only then sets the wanted metrics, so that the
// misfit is left for the optimiser under test.
job mesh_of(const misfit& fit) {
  return with_metrics(result_of(support::square(fit.edges), fit.generating(settings{})), fit.wanted());
}

/// The inner edges with both ends on the rim.
unsigned count_chords(const job& data) {
  // Sides are kept with their direction. An inner edge appears once each way, from its two
  // triangles, and a rim edge only one way.
  std::set<std::pair<unsigned, unsigned>> sides;
  support::for_each_side(data, [&](unsigned, unsigned from, unsigned to) { sides.emplace(from, to); });
  std::set<unsigned> rim;
  // Taking the start of each rim side is enough, since the rim is closed and each of its nodes
  // starts one.
  for (const auto& [from, to] : sides)
    if (!sides.contains({to, from})) rim.insert(from);
  unsigned chords = 0;
  // The condition from < to counts an inner edge once instead of twice.
  for (const auto& [from, to] : sides)
    chords += from < to && sides.contains({to, from}) && rim.contains(from) && rim.contains(to);
  return chords;
}

TEST(OptimizerT3, ImprovesAGeneratedMesh) {
  const support::metric_function slanted = [](support::xy p) {
    return support::metric_of(0.3, 0.08 + 0.04 * p.x, 0.5);
  };
  job partly_covered = support::square(10);
  support::add_background(partly_covered, 4, uniform(0.1));
  // The square has 4 * 10 = 40 boundary nodes, so those from 40 on belong to the background.
  // Shrinking their x by 0.6 leaves the part beyond x = 0.6 without background.
  for (unsigned node = 40; node < partly_covered.pos.cols(); ++node) partly_covered.pos(0, node) *= 0.6;
  const std::pair<const char*, job> cases[] = {
      {"disc", support::disc(36)},
      {"inclusion", support::inclusion(0.1)},
      {"anisotropic", with_metrics(support::l_shape(0.15), slanted)},
      {"background", with_background(support::square(8), bulge(1.0 / 8, 0.5))},
      {"background over a part", partly_covered},
  };
  for (const auto& [name, given] : cases) {
    // The raw mesh is the same one without optimisation, so the second bound asks for a real gain
    // and not just for a good mesh.
    const job raw = result_of(given, {.optim_level = 0}), result = result_of(given, {});
    EXPECT_GT(result.qmin, 0.5) << name;
    EXPECT_GT(mean_quality(result), std::max(0.8, mean_quality(raw))) << name;
  }
}

TEST(OptimizerT3, CoarsensAndRefinesTowardsTheMetric) {
  for (const misfit& fit : {too_fine, too_coarse}) {
    const job plain = mesh_of(fit);
    for (const job& given : {plain, with_background(plain, fit.wanted())}) {
      const job result = result_of(given, by_size);
      // A too fine mesh must lose over two fifths of its nodes and end with sides near unit
      // length; a too coarse one must gain over a tenth.
      if (fit.factor < 1) {
        EXPECT_LT(result.n_nodes, 0.6 * given.n_nodes);
        EXPECT_GT(share_of_unit_sides(result, fit.wanted()), 0.9);
      } else {
        EXPECT_GT(result.n_nodes, 1.1 * given.n_nodes);
      }
      EXPECT_GT(mean_quality(result), 0.8);
    }
  }
}

TEST(OptimizerT3, NewAndMovedNodesTakeTheMetricOfTheBackground) {
  // Each flag is tried alone, so that merged, inserted and moved nodes are checked separately. A
  // run that changes nothing gives a departure of 1 and fails.
  for (const auto& [fit, flag] : {std::pair(too_fine, &settings::node_removal_flag),
                                  {too_coarse, &settings::node_insertion_flag},
                                  {too_coarse, &settings::smoothing_flag}}) {
    const job given = under_graded_background(mesh_of(fit), 1.0 / fit.edges);
    EXPECT_LT(departure_from_background(given, result_of(given, only(flag)), 1.0 / fit.edges), 0.01);
  }
}

TEST(OptimizerT3, EachFlagAllowsOneKindOfChange) {
  const job shaken = grid(8, 0.24), fine = mesh_of(too_fine), coarse = mesh_of(too_coarse);
  const auto elements = [](const job& data) { return columns_of<triangle>(data.connectM); };

  // The baseline: with no flag set, neither elements nor places may change.
  const job untouched = result_of(shaken, only(nullptr));
  EXPECT_EQ(elements(untouched), elements(shaken));
  EXPECT_EQ(used_places(untouched), used_places(shaken));

  const job smoothed = result_of(shaken, only(&settings::smoothing_flag));
  EXPECT_EQ(elements(smoothed), elements(shaken));
  EXPECT_GT(smoothed.qmin, smoothed.qmin_in + 0.1);

  // The cells are cut along the diagonal that rises to the right, while this metric is stretched
  // along a falling direction, so swapping has much to gain.
  const job slanted = with_metrics(shaken, [](support::xy) { return support::metric_of(0.3, 0.08, -0.7); });
  const job swapped = result_of(slanted, only(&settings::topology_change_flag));
  EXPECT_EQ(used_places(swapped), used_places(shaken));
  // Compares with an idle run and not with the input, because the qualities have to be measured in
  // the slanted metric on both sides.
  EXPECT_GT(mean_quality(swapped), mean_quality(result_of(slanted, only(nullptr))) + 0.1);

  const job refined = result_of(coarse, only(&settings::node_insertion_flag));
  EXPECT_GT(refined.n_nodes, coarse.n_nodes);
  // Insertion may add places but must keep every old one.
  EXPECT_TRUE(std::ranges::includes(used_places(refined), used_places(coarse)));
  EXPECT_LT(result_of(fine, only(&settings::node_removal_flag)).n_nodes, fine.n_nodes);

  // The reverse of the checks above: everything is allowed except one flag, and the node count
  // must then not move in the direction which that flag governs.
  settings no_removal = by_size, no_insertion = by_size;
  no_removal.node_removal_flag = no_insertion.node_insertion_flag = false;
  EXPECT_GE(result_of(fine, no_removal).n_nodes, fine.n_nodes);
  EXPECT_LE(result_of(coarse, no_insertion).n_nodes, coarse.n_nodes);
}

TEST(OptimizerT3, SpendsItsNodesUpToTheLimit) {
  const job given = mesh_of(too_coarse);
  settings mode = only(&settings::node_insertion_flag);
  for (const unsigned limit : {given.n_nodes - 10, given.n_nodes, given.n_nodes + 1, given.n_nodes + 4}) {
    mode.nodes_limit = limit;
    // Limits at or below the present count change nothing, and one or four nodes of room must be
    // used up exactly. The coarse mesh wants far more than that, so the limit is what stops it.
    EXPECT_EQ(result_of(given, mode).n_nodes, std::max(limit, given.n_nodes));
  }
}

TEST(OptimizerT3, KeepsHardLinesHardNodesAndAnUndeclaredRim) {
  constexpr unsigned n = 8;
  // The fields ask for coarser, finer and extremely stretched elements, so that the hard parts are
  // pressed in different ways.
  const support::metric_function fields[] = {uniform(3.0 / n), uniform(0.4 / n),
                                             [](support::xy) { return support::metric_of(0.01, 1); }};
  for (const auto& field : fields) {
    job given = with_metrics(grid(n, 0.24), field);
    divide_grid(given, n);
    // Nodes 21 and 59, one in each colour and away from both the rim and the hard line.
    given.isolated_nodes = vector_of(std::vector{2 * (n + 1) + 3, 6 * (n + 1) + 5});
    const job result = result_of(given, {.basic_mode = given_mode});
    EXPECT_NE(used_places(result), used_places(given));
    EXPECT_NEAR(area_of_color(result, 1), area_of_color(given, 1), 1e-12);
    // Triangles have no empty slot, so the count is just that of the 32 rim sides. An undeclared
    // rim must be neither split nor coarsened.
    EXPECT_EQ(std::ranges::count(result.neighbors.as_vector(), no_id), 4 * n);
  }
}

TEST(OptimizerT3, KeepsTheSenseOfAMeshAndRefusesOneWithBoth) {
  job given = grid(6, 0.24);
  // One reversed triangle among the others gives a mesh with both senses, which must be refused.
  std::swap(given.connectM(0, 0), given.connectM(1, 0));
  EXPECT_EQ(run(given, {.basic_mode = given_mode}).error_code, -102);

  // Starts at 1 because element 0 has been reversed already. Now the whole mesh is clockwise,
  // which is allowed, and the area of -1 shows that it comes back that way.
  for (unsigned e = 1; e < given.connectM.cols(); ++e) std::swap(given.connectM(0, e), given.connectM(1, e));
  const job result = result_of(given, {.basic_mode = given_mode});
  EXPECT_GT(result.qmin, result.qmin_in + 0.1);
  EXPECT_NEAR(area_of_color(result, 1), -1, 1e-12);
}

TEST(OptimizerT3, TheEdgePassSplitsChordsWhileThereIsABudget) {
  // The strip is just one size high, so edges across it run from rim to rim.
  const job strip = support::bounded_by({support::rectangle({0, 0}, {4, 0.7}, 0.7)});
  const job plain = result_of(strip, {});
  ASSERT_GT(count_chords(plain), 0U);
  // A chord escapes the pass if its triangle has just been split at another.
  EXPECT_LT(2 * count_chords(result_of(strip, {.edge_pass_flag = true})), count_chords(plain));

  // Two triangles on four nodes, whose diagonal is the only chord. Splitting it adds a fifth node
  // and makes four triangles, and a limit of four nodes leaves no budget for that.
  const job square = grid(1, 0);
  EXPECT_EQ(result_of(square, {.basic_mode = given_mode}).n_elements, 2U);
  EXPECT_EQ(result_of(square, {.basic_mode = given_mode, .edge_pass_flag = true}).n_elements, 4U);
  EXPECT_EQ(result_of(square, {.basic_mode = given_mode, .edge_pass_flag = true, .nodes_limit = 4}).n_elements, 2U);
}

TEST(OptimizerT3, ALoneTriangleGetsItsCentroidOnlyWithTheEdgePass) {
  // The centroid is at ((0 + 1 + 0.5) / 3, 0.12 / 3) = (0.5, 0.04). The corners are nodes 0 to 2,
  // so the first node added is number 3.
  const job given = given_mesh<triangle>({{0, 0}, {1, 0}, {0.5, 0.12}}, {{0, 1, 2}});
  settings mode = only(&settings::node_insertion_flag);
  mode.optim_level = 5;
  EXPECT_EQ(result_of(given, mode).n_elements, 1U);
  mode.edge_pass_flag = true;
  const job result = result_of(given, mode);
  // Must be fatal, as the next lines read column 3.
  ASSERT_GT(result.n_nodes, 3U);
  EXPECT_NEAR(result.pos(0, 3), 0.5, 1e-12);
  EXPECT_NEAR(result.pos(1, 3), 0.04, 1e-12);
}

TEST(OptimizerT3, AStructuredMeshIsLeftAsItIs) {
  // The second square has a background that asks for much smaller elements in the middle, and the
  // pattern must win over it.
  for (const job& given : {support::square(6), with_background(support::square(6), bulge(1.0 / 6, 0.4))})
    for (const int pattern : {0, 1, 2}) {
      const job result = result_of(given, {.structured_pattern = pattern});
      // Six by six cells of two triangles make 72.
      EXPECT_EQ(result.n_elements, 72U);
      // The remainder is the distance to the nearest grid line in units of a cell, so a node that
      // was smoothed away from the lattice would show.
      for (const auto& [x, y] : used_places(result))
        ASSERT_LT(std::hypot(std::remainder(6 * x, 1), std::remainder(6 * y, 1)), 1e-9);
    }

  // A hard node off the lattice, or a domain with holes, rules the pattern out. Asking for one
  // must then give the same nodes as not asking.
  job pinned = support::square(6);
  pinned.isolated_nodes = vector_of(std::vector{support::add_node(pinned, {0.4, 0.45})});
  for (const job& given : {pinned, support::plate_with_holes(1, 0.15)})
    EXPECT_EQ(used_places(result_of(given, {.structured_pattern = 0})), used_places(result_of(given, {})));
}

}  // namespace
}  // namespace vorn::skerra
