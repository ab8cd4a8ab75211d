// What `mesher::run` promises about the record, whatever the mesh looks like.
#include <gmock/gmock.h>

#include <cmath>
#include <string>

#include "kernel/arrays/array_routines.h"
#include "support/domains.h"
#include "support/mesh_validator.h"
#include "support/runs.h"

namespace vorn::skerra::support {
namespace {

using settings = mesher::operating_mode_type;
using testing::ElementsAre;

// A flat copy that can be compared with `==`. The shape is lost: a 2 x 6 and a 3 x 4 matrix with
// the same entries give equal lists.
template <class T>
std::vector<T> entries(const dense2D<T>& matrix) {
  return entries_of(matrix.as_vector());
}

/// The corners of all elements, by their places.
std::vector<double> drawing(const job& data) {
  std::vector<double> coordinates;
  // The fourth corner of a triangle is UINT_MAX and is skipped. Node numbers do not enter the
  // result, so two meshes that number their nodes differently compare equal as long as elements
  // and corners come in the same order.
  for (const unsigned node : entries(data.connectM))
    if (node != UINT_MAX) coordinates.insert(coordinates.end(), {data.pos(0, node), data.pos(1, node)});
  return coordinates;
}

// Measures to the nearest node that an element uses, not to edges or unused nodes. Without
// elements the answer stays HUGE_VAL.
double distance_to_mesh(const job& data, xy p) {
  double least = HUGE_VAL;
  for (const unsigned node : entries(data.connectM))
    if (node != UINT_MAX) least = std::min(least, std::hypot(data.pos(0, node) - p.x, data.pos(1, node) - p.y));
  return least;
}

void expect_error(const job& result, int code, const char* message, const std::string& detail) {
  EXPECT_EQ(result.error_code, code);
  EXPECT_STREQ(result.message, message);
  EXPECT_EQ(result.detail, detail);
  EXPECT_EQ(result.n_elements, 0);
  EXPECT_EQ(result.qmin, 0);
  EXPECT_EQ(result.area, 0);
}

/// A job for any basic mode that has every kind of input, none of it in order.
job crowded_job(unsigned basic_mode) {
  job data = basic_mode == 1 ? quad_grid(5, 0.2) : bounded_by({circle({0.5, 0.5}, 0.5, 22)});
  const auto field = [](xy p) { return metric_of(0.15 + 0.05 * p.x, 0.15); };
  if (basic_mode == 1) data.colors = dense1D<unsigned>(25, 3U);
  if (basic_mode == 1) add_edge(data, 15, 14);
  for (const xy p : {xy{0.7, 0.5}, {0.3, 0.6}}) data.isolated_nodes.push_back(add_node(data, p));
  for (const xy p : {xy{0.5, 0.25}, {0.5, 0.75}}) data.repulsive_points.push_back(add_node(data, p));
  for (dense1D<unsigned>* list : {&data.isolated_nodes, &data.repulsive_points}) {
    // Reversing and then repeating the first entry turns a, b into b, a, b, so the lists are
    // unsorted and contain a duplicate.
    std::ranges::reverse(*list);
    list->push_back((*list)[0]);
  }
  set_metrics(data, field);
  add_background(data, 2, field);
  return data;
}

TEST(Run, ChecksSettingsThenGivenMeshThenData) {
  job data = square(2);
  // `square(2)` has the nodes 0 to 7, so 8 does not exist, and it has no given mesh either. The
  // three runs below take away one cause at a time: the shape weight is reported first, then the
  // mesh that mode 1 lacks, then the unknown node.
  data.isolated_nodes.push_back(8);
  const std::string reference = " \nFile = mesher_q4_aniso, line = ";
  expect_error(result_of(data, {.basic_mode = 1, .shape_weight = 2}), -101, "MODE ERROR", reference + "97.\n");
  expect_error(result_of(data, {.basic_mode = 1}), -102, "DATA ERROR", reference + "99.\n");
  const job result = result_of(data);
  expect_error(result, -102, "DATA ERROR", reference + "102.\n");
  EXPECT_EQ(result.total_time, 0);
  EXPECT_EQ(result.speed, 0);
}

TEST(Run, NothingToDoGivesNeitherMeshNorCode) {
  job without_edges = square(2);
  without_edges.connectB.clear();
  for (const job& result : {result_of(job()), result_of(without_edges), result_of(square(2), {.basic_mode = 5})}) {
    EXPECT_EQ(result.n_elements, 0);
    EXPECT_FALSE(result.error_raised() || result.warning_raised());
  }
}

TEST(Run, TheNodesLimitCountsHardNodes) {
  const char* const message = "INSUFFICIENT NODES LIMIT";
  const std::string of_quads = "\nFile = delaunay_q4, line = 521.\n";
  expect_error(result_of(disc(16), {.nodes_limit = 15}), -103, message, of_quads);
  expect_error(result_of(quad_grid(4), {.basic_mode = 1, .nodes_limit = 15}), -103, message, of_quads);
  expect_error(result_of(disc(16), {.basic_mode = 2, .nodes_limit = 15}), -103, message,
               "\nFile = delaunay_t3, line = 431.\n");
  for (const unsigned basic_mode : {0, 1, 2}) {
    // A 4 x 4 grid has 25 nodes but 16 on its rim, as many as the disc, so 16 is enough for both
    // where 15 fails above.
    const settings mode{.basic_mode = basic_mode, .all_quad_flag = false, .nodes_limit = 16};
    EXPECT_EQ(result_of(basic_mode == 1 ? quad_grid(4) : disc(16), mode).error_code, 0);
  }
}

TEST(Run, RefusesAGivenMeshThatIsNotConformal) {
  using column = std::array<unsigned, 4>;
  // Drops the last quadrilateral of a 2 x 2 grid, 4 5 8 7, and puts `more` in its place. Nodes 0
  // to 8 belong to the grid, with 4 in the middle; the two added here are 9 and 10.
  const auto with = [](std::vector<column> more, unsigned color = 1) {
    job data = quad_grid(2);
    for (const xy p : {xy{2, 2}, {1.5, 3}}) add_node(data, p);
    std::vector<column> elements = columns_of<column>(data.connectM);
    elements.pop_back();
    elements.insert(elements.end(), more.begin(), more.end());
    data.connectM = matrix_of<unsigned>(elements);
    data.colors = dense1D<unsigned>(elements.size(), color);
    return data;
  };
  // 7 8 5 4 runs against the sense of its neighbours; 4 5 9 is a third element at edge 4-5; the
  // triangle 4 9 10 hangs on a node that four quadrilaterals already surround. A triangle at the
  // corner node 8 is accepted below, since no ring closes there.
  const std::pair<const char*, job> cases[] = {
      {"one clockwise element", with({{7, 8, 5, 4}})},
      {"three elements at an edge", with({{4, 5, 8, 7}, {4, 5, 9, UINT_MAX}})},
      {"a repeated corner", with({{4, 5, 8, 8}})},
      {"a ring and more at a node", with({{4, 5, 8, 7}, {4, 9, 10, UINT_MAX}})},
      {"the same, the ring last", with({{4, 9, 10, UINT_MAX}, {4, 5, 8, 7}})},
      {"no colour", with({{4, 5, 8, 7}}, UINT_MAX)},
  };
  for (const auto& [name, data] : cases) {
    SCOPED_TRACE(name);
    expect_error(result_of(data, {.basic_mode = 1}), -102, "NON CONFORMAL INPUT MESH",
                 "Check input mesh.\nFile = delaunay_q4, line = 378.\n");
  }
  EXPECT_EQ(result_of(with({{4, 5, 8, 7}, {8, 9, 10, UINT_MAX}}), {.basic_mode = 1}).error_code, 0)
      << "parts may touch at a node";
}

TEST(Run, RefusesCoordinatesThatAreNotFiniteWhereTheyAreUsed) {
  for (const unsigned basic_mode : {0, 1, 2}) {
    const job sound = crowded_job(basic_mode);
    // The number that the node added below will get. No edge, element or list refers to it, so bad
    // coordinates there must not matter.
    const auto unused = static_cast<unsigned>(sound.pos.cols());
    const std::pair<unsigned, bool> nodes[] = {{7, true},
                                               {sound.isolated_nodes[0], true},
                                               {sound.repulsive_points[0], basic_mode != 2},
                                               {sound.background_mesh(0, 3), basic_mode != 2},
                                               {unused, false}};
    for (const auto& [node, used] : nodes)
      for (const unsigned row : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "mode " << basic_mode << ", node " << node << ", row " << row);
        job data = sound;
        add_node(data, {});
        data.pos(row, node) = row == 0 ? NAN : -HUGE_VAL;
        const job result = result_of(data, {.basic_mode = basic_mode, .optim_level = 1});
        if (used)
          expect_error(result, -102, "DATA ERROR", "Illegal coordinates.delaunay_mgr, line = 451.\n");
        else
          EXPECT_GT(result.n_elements, 0);
      }
  }
}

TEST(Run, RefusesCoordinatesTooLargeForABox) {
  // A radius of 1e308 makes a box about 2e308 wide, past the largest double of about 1.8e308. With
  // 1e200 the width is still finite, but its square is not. The two cases are reported from
  // different places.
  for (const unsigned basic_mode : {0, 2})
    for (const auto& [radius, line] : {std::pair(1e308, "451"), {1e200, "468"}})
      expect_error(result_of(bounded_by({circle({0, 0}, radius, 10)}), {.basic_mode = basic_mode}), -102, "DATA ERROR",
                   std::string("Illegal coordinates.delaunay_mgr, line = ") + line + ".\n");
}

TEST(Run, AnnouncesItsPhasesInOrder) {
  const auto texts = [](const job& data, settings mode) {
    std::string all;
    mode.user_pointer = &all;
    mode.display_fn = [](void* to, unsigned level, const char* text) {
      *static_cast<std::string*>(to) += std::to_string(level) + text;
    };
    result_of(data, mode);
    return all;
  };
  // The digit in front is the level of the message. A mesh of quadrilaterals alone needs an even
  // number of boundary edges, so `disc(15)` fails and stops after the first phase.
  EXPECT_EQ(texts(disc(14), {}), "0Initialization.\n0Regularize mesh.\n0Finalize mesh.\n");
  EXPECT_EQ(texts(square(3), {}), "0Initialization.\n1(structured mesh)\n0Regularize mesh.\n0Finalize mesh.\n");
  EXPECT_EQ(texts(disc(15), {}), "0Initialization.\n") << "nothing after an error";
  EXPECT_EQ(texts(quad_grid(3), {.basic_mode = 1}), "0Initialization.\n0Regularize mesh.\n");
  EXPECT_EQ(texts(disc(14), {.basic_mode = 2}), "0Finalize mesh.\n");
}

TEST(Run, GivesTheListsBackAsTheyWere) {
  for (const unsigned basic_mode : {0, 1, 2})
    for (const bool all_quad : {false, true})
      EXPECT_GT(result_of(crowded_job(basic_mode), {.basic_mode = basic_mode, .all_quad_flag = all_quad}).n_elements,
                0);

  // Every other boundary node is left out of the coarse run, whose lists must not be the host's.
  job data = plate_with_holes(2, 0.2);
  data.isolated_nodes = vector_of(identity_map(data.pos.cols()));
  EXPECT_GT(result_of(data).n_elements, 0);
}

TEST(Run, AFailedRecordRunsAgainAsIfItWereNew) {
  job odd = disc(15), stray = crowded_job(0);
  set_metrics(odd, [](xy) { return metric_of(0.4, 0.3); });
  // This place is about 0.68 from the centre (0.5, 0.5), outside the radius of 0.5, so the run
  // refuses the node unless `strict_flag` is off.
  stray.isolated_nodes.push_back(add_node(stray, {0.02, 0.02}));
  const struct {
    job given;
    settings failing, working;
    int code;
  } cases[] = {
      {odd, {}, {.all_quad_flag = false}, error_boundary_parity},
      {stray, {}, {.strict_flag = false}, error_node},
      {crowded_job(0), {.nodes_limit = 3}, {}, error_nodes_limit},
      {crowded_job(1), {.basic_mode = 1, .extract_boundary_flag = true, .nodes_limit = 9}, {.basic_mode = 1}, -103},
      {crowded_job(2), {.basic_mode = 2, .extract_boundary_flag = true, .nodes_limit = 3}, {.basic_mode = 2}, -103},
  };
  for (const auto& [given, failing, working, code] : cases) {
    SCOPED_TRACE(code);
    // The second run starts from the failed record and must match a run from the untouched input,
    // so a failure may leave nothing behind that changes later results. The edges must survive
    // even where the boundary was to be extracted.
    const job failed = result_of(given, failing), again = result_of(failed, working);
    EXPECT_EQ(failed.error_code, code);
    EXPECT_EQ(entries(failed.connectB), entries(given.connectB));
    EXPECT_GT(again.n_elements, 0);
    EXPECT_EQ(drawing(again), drawing(result_of(given, working)));
  }
  EXPECT_THAT(entries_of(result_of(stray).outside_nodes), ElementsAre(stray.pos.cols() - 1));
}

TEST(Run, AFinishedRecordRunsAgain) {
  const job first = result_of(plate_with_holes(1, 0.15)), second = result_of(first);
  EXPECT_EQ(drawing(second), drawing(first));
  // The second run meshes anew from the hard nodes while the inner nodes of the first remain in
  // `pos`, so the nodes it does not use are exactly those inner ones.
  EXPECT_EQ(second.n_total_nodes - second.n_nodes, first.n_total_nodes - first.n_hard_nodes) << "old nodes stay";
  EXPECT_EQ(second.histogram_QS.total_hits(), second.n_elements);
  EXPECT_EQ(result_of(second, {.basic_mode = 1}).qmin_in, second.qmin);

  // The failure empties the mesh arrays, but nodes and edges remain, enough to build the first
  // mesh again.
  const job failed = result_of(second, {.nodes_limit = 3});
  EXPECT_TRUE(failed.connectM.empty() && failed.colors.empty() && failed.neighbors.empty());
  EXPECT_EQ(drawing(result_of(failed)), drawing(first));
}

TEST(Run, RepulsivePointsCountWhateverTheirNumber) {
  const settings mode{.all_quad_flag = false};
  const job plain = result_of(disc(30), mode);
  // The last node of the free mesh is an inner one, so this is a place that the mesher would
  // choose. As a repulsive point, numbered 30 or 0, it must stay clear by 0.08, while the nodes
  // are about 0.21 apart: a side of the disc is 2 * sin(pi / 30) = 0.209.
  const xy taken = position(plain, plain.n_total_nodes - 1);
  for (const bool numbered_first : {false, true}) {
    job data = numbered_first ? job() : disc(30);
    data.repulsive_points.push_back(add_node(data, taken));
    if (numbered_first) add_loop(data, circle({0, 0}, 1, 30));
    set_metrics(data, [](xy) { return metric_of(0.21, 0.21); });
    EXPECT_GT(distance_to_mesh(result_of(data, mode), taken), 0.08);
  }
}

TEST(Run, RepulsivePointsOfAGivenMeshCountWhereverItLies) {
  const settings mode{.basic_mode = 1, .node_insertion_flag = false, .node_removal_flag = false};
  for (const double shift : {0.0, 100.0, -1e6})
    for (const bool repulsive : {false, true}) {
      job data = quad_grid(2);
      // The centre node starts 0.15 * sqrt(2), about 0.21, from (0.5, 0.5), and smoothing draws it
      // there. With insertion and removal off, its final distance shows whether node 9 repels:
      // above 0.1 if it is listed, at most 0.1 if not.
      data.pos(0, 4) = data.pos(1, 4) = 0.65;
      add_node(data, {0.5, 0.5});
      for (double& coordinate : data.pos.as_vector()) coordinate += shift;
      set_metrics(data, [](xy) { return metric_of(0.5, 0.5); });
      if (repulsive) data.repulsive_points.push_back(9);
      EXPECT_EQ(distance_to_mesh(result_of(data, mode), position(data, 9)) > 0.1, repulsive) << shift;
    }
}

TEST(Run, KeepsTheSenseAndTheRimOfAGivenMesh) {
  job data = quad_grid(4, 0.2);
  // Mirroring reverses the sense of the whole mesh. That is accepted because the elements still
  // agree, unlike the single reversed one that is refused above.
  for (unsigned node = 0; node < 25; ++node) data.pos(0, node) *= -1;
  add_edge(data, 0, 1);
  const job result = result_of(data, {.basic_mode = 1});
  EXPECT_GT(result.qmin, result.qmin_in);
  EXPECT_NEAR(result.area, 1, 1e-12);
  for (unsigned node = 0; node < 25; node += 5) EXPECT_EQ(distance_to_mesh(result, position(data, node)), 0);
  EXPECT_EQ(result_of(data, {.basic_mode = 1, .extract_boundary_flag = true}).connectB.cols(), 16);

  data.pos(1, 6) = 0.9;  // folds its elements
  // Optimisation is off, so the fold stays. The run reports it and still hands back the mesh as
  // given.
  const job folded = result_of(data, {.basic_mode = 1, .optim_level = 0});
  EXPECT_EQ(folded.error_code, error_degenerated_element);
  EXPECT_STREQ(folded.detail, " \nFile = delaunay_q4, line = 422.\n");
  EXPECT_EQ(drawing(folded), drawing(data));
}

TEST(Run, DropsAThirdCoordinate) {
  for (const unsigned basic_mode : {0, 1, 2}) {
    const job flat = crowded_job(basic_mode);
    job data = flat;
    // NaN in the third row would spread into the result if that row were used.
    ASSERT_TRUE(data.pos.resize(3, data.pos.cols(), NAN));
    EXPECT_EQ(drawing(result_of(data, {.basic_mode = basic_mode})),
              drawing(result_of(flat, {.basic_mode = basic_mode})));

    // With three rows the host's coordinates must come through unchanged, even in mode 1, which
    // moves nodes. With two rows the next test expects the run to write in place.
    const dense2D<double> of_host = data.pos;
    mesher({.basic_mode = basic_mode}).run(data);
    EXPECT_EQ(entries(of_host.sub_matrix(0, 0, 2, of_host.cols())), entries(flat.pos));
  }
}

TEST(Run, WritesIntoTheStorageThatTheHostShares) {
  const job given = l_shape(0.25), expected = result_of(given);
  job host = given;
  job data(host.pos, host.connectB);
  mesher().run(data);
  EXPECT_EQ(drawing(data), drawing(expected));
  EXPECT_EQ(entries(host.connectB), entries(given.connectB));
  EXPECT_EQ(entries(host.pos), entries(given.pos));
  // The new nodes lie behind the columns that the host knows: both matrices begin at the same
  // address, while the host's view keeps its size and entries.
  EXPECT_EQ(host.pos.data(), data.pos.data());

  const job shaken = quad_grid(3, 0.2);
  host = shaken;
  data.shallow_copy(host);
  mesher({.basic_mode = 1, .node_insertion_flag = false}).run(data);
  // Smoothing a given mesh moves its nodes in the shared storage, so here the host does see a
  // change.
  EXPECT_NE(entries(host.pos), entries(shaken.pos));
  EXPECT_EQ(entries(host.pos), entries(data.pos));
}

TEST(Run, NoOutputOverwritesAnArrayThatSharesItsStorage) {
  const auto expect_unaffected = [](job& data, const settings& mode) {
    // The expected result comes first and from a copy, because the run below works on the shared
    // arrays themselves.
    const job given = data, expected = result_of(given, mode);
    mesher(mode).run(data);
    EXPECT_EQ(mesh_fault(given, mode, data), "");
    EXPECT_EQ(drawing(data), drawing(expected));
    EXPECT_EQ(entries(data.metrics), entries(expected.metrics));
  };

  // The triangles of the last run, a view of its elements, serve as the background of the next.
  job data = result_of(disc(14), {.all_quad_flag = false, .min_quad_quality = 1});
  dense2D<double> nodes;
  dense2D<unsigned> quads;
  data.extract(nodes, quads, data.background_mesh);
  ASSERT_EQ(data.background_mesh.cols(), data.n_elements);
  expect_unaffected(data, {});

  // Coordinates and metrics are the rows of one table.
  data = crowded_job(0);
  dense2D<double> table = data.pos;
  ASSERT_TRUE(table.resize(5, table.cols()));
  // Rows 0 and 1 hold the coordinates and rows 2 to 4 the metrics, so the two views alternate in
  // storage, and a write that ignores the gap between columns would hit the other view.
  for (std::size_t j = 0; j < table.cols(); ++j) std::ranges::copy(data.metrics.col(j), &table(2, j));
  data.pos = table.sub_matrix(0, 0, 2, table.cols());
  data.metrics = table.sub_matrix(2, 0, 3, table.cols());
  expect_unaffected(data, {});

  // The isolated nodes are the very entries of the edges that the run replaces.
  data = disc(12);
  // The reversal acts on the edges too, since the storage is one. It swaps their ends and their
  // order but leaves the same loop.
  std::ranges::reverse(data.isolated_nodes = data.connectB.as_vector());
  expect_unaffected(data, {.basic_mode = 2, .extract_boundary_flag = true});
}

TEST(Run, ReportsItsFigures) {
  job data = bounded_by({rectangle({-1, 2}, {1, 3}, 0.25), rectangle({2, 2}, {3, 4}, 0.25)});
  // The rectangles take the nodes 0 to 47, so this adds node 48 and joins it to 49, which the next
  // line creates. That line gives the same edge from its other end, which is why 50 edges go in
  // and 49 remain.
  add_edge(data, add_node(data, {-0.4, 2.5}), 49);
  add_edge(data, add_node(data, {-0.2, 2.5}), 48);
  data.isolated_nodes.push_back(add_node(data, {2.5, 3}));
  // Nothing refers to this node, number 51. It counts in `n_total_nodes` but must not stretch the
  // box to 9.
  add_node(data, {9, 9});
  const job result = result_of(data, {.all_quad_flag = false, .edge_histogram_flag = true});
  EXPECT_EQ(result.n_hard_nodes_in, 51);
  EXPECT_EQ(result.n_hard_nodes, 51);
  EXPECT_EQ(result.n_hard_edges_in, 50);
  EXPECT_EQ(result.n_hard_edges, 49);
  EXPECT_EQ(result.n_total_nodes, result.n_nodes + 1);
  EXPECT_EQ(result.n_subdomains, 2);
  EXPECT_EQ(result.orientation, 1);
  EXPECT_NEAR(result.area, 4, 1e-12);
  EXPECT_THAT((std::array{result.box_min[0], result.box_min[1], result.box_max[0], result.box_max[1]}),
              ElementsAre(-1, 2, 3, 4));
  EXPECT_EQ(result.histogram_QS.total_hits(), result.n_elements);
  EXPECT_EQ(result.histogram_QS.min_value(), result.qmin);
  // In a connected region without holes the edges number nodes + elements - 1, so the two separate
  // rectangles together give - 2. The unused node is not in `n_nodes`.
  EXPECT_EQ(result.histogram_QH.total_hits(), result.n_nodes + result.n_elements - 2) << "Euler's formula";
  EXPECT_NEAR(result.histogram_QH.mean_value(), 1, 0.2);
  EXPECT_GE(result.total_time + 1e-6, result.mesh_time + result.optim_time);

  EXPECT_EQ(result_of(crowded_job(0)).histogram_QH.total_hits(), 0);
  EXPECT_EQ(result_of(bounded_by({reversed(circle({0, 0}, 1, 10))})).orientation, -1);
}

TEST(Run, ATriangulationHasThreeRowsAndOnRequestItsBoundary) {
  job data = disc(12);
  // Mode 2 gets no edges here, just the listed nodes: twelve on the circle and one inside. Their
  // hull has 12 edges and the area 12 * sin(pi / 6) / 2 = 3.
  data.isolated_nodes = vector_of(identity_map(12));
  data.isolated_nodes.push_back(add_node(data, {0.1, 0}));
  data.connectB.clear();
  EXPECT_TRUE(result_of(data, {.basic_mode = 2}).connectB.empty());
  const job result = result_of(data, {.basic_mode = 2, .extract_boundary_flag = true});
  EXPECT_EQ(result.connectM.rows(), 3);
  EXPECT_TRUE(result.colors.empty() && result.ancestors.empty() && result.metrics.empty());
  EXPECT_EQ(result.connectB.cols(), 12);
  EXPECT_NEAR(enclosed_area(result), 3, 1e-12);
  EXPECT_EQ(result.qmin, std::ranges::min(result.shape_qualities));
}

}  // namespace
}  // namespace vorn::skerra::support
