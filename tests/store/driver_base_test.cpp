// The shared frame as the triangle mesher uses it, on the paths that the quad mesher never asks for.
#include <gtest/gtest.h>

#include <string>

#include "support/domains.h"
#include "support/mesh_validator.h"
#include "triangle/delaunay_t3.h"

namespace vorn::skerra {
namespace {

using support::job;

// Runs the mesher in its constructor, so one object holds first the input and then the result. The
// caller's job is copied and stays as it was, for mesh_fault to compare with.
struct triangle_job : data_type_t3 {
  std::string texts;

  triangle_job(const job& given, operating_mode_type_t3 mode) {
    job::operator=(given);
    mode.user_pointer = &texts;
    // The lambda captures nothing; the string to append to reaches it through user_pointer.
    mode.display_fn = [](void* to, unsigned, const char* text) { *static_cast<std::string*>(to) += text; };
    delaunay_t3(mode, *this).run();
  }
};

TEST(TriangleDriver, GeneratesInTheNumberingOfItsCaller) {
  job given = support::disc(24);
  // After the 24 nodes of the disc these two become nodes 24 and 25.
  const unsigned outside = support::add_node(given, {3, 0}), repulsive = support::add_node(given, {0, 0});
  given.isolated_nodes.push_back(outside);
  given.repulsive_points.push_back(repulsive);
  // The chords of the disc are 2 sin(pi / 24), about 0.261, long, so this size agrees with the
  // boundary.
  support::set_metrics(given, [](support::xy) { return support::metric_of(0.26, 0.26); });

  const triangle_job result(given, {.strict_flag = false});
  EXPECT_EQ(support::mesh_fault(given, {}, result), "");
  EXPECT_EQ(result.texts, "Initialization.\nFront mesh.\nRefine mesh.\nRegularize mesh.\nFinalize mesh.\n");
  EXPECT_EQ(entries_of(result.outside_nodes), std::vector{outside});
  // The 24 boundary nodes and the isolated one; the latter lies outside and is gone from the next
  // count.
  EXPECT_EQ(result.n_hard_nodes_in, 25);
  EXPECT_EQ(result.n_hard_nodes, 24);
  for (const unsigned node : result.connectM.as_vector())
    EXPECT_GT(std::hypot(result.pos(0, node), result.pos(1, node)), 0.1);
}

TEST(TriangleDriver, RegularisesAGivenMeshInEitherSense) {
  for (const bool clockwise : {false, true}) {
    job given = support::quad_grid(5, 0.24);
    std::vector<triangle> halves;
    for (const auto [a, b, c, d] : columns_of<mixed_element>(given.connectM))
      halves.insert(halves.end(), {{a, b, c}, {a, c, d}});
    if (clockwise) fennix2d::flip(halves);
    given.connectM = matrix_of<unsigned>(halves);

    const triangle_job result(given, {.basic_mode = 1});
    EXPECT_EQ(support::mesh_fault(given, {.basic_mode = 1}, result), "");
    EXPECT_EQ(result.texts, "Initialization.\nRegularize mesh.\n");
    EXPECT_GT(result.qmin, result.qmin_in);

    // Swapping two corners turns element 7 against its neighbours, which no single sense of the
    // mesh can explain.
    std::swap(given.connectM(0, 7), given.connectM(1, 7));
    EXPECT_STREQ(triangle_job(given, {.basic_mode = 1}).detail, "Check input mesh.\nFile = delaunay_t3, line = 289.\n");
  }
}

}  // namespace
}  // namespace vorn::skerra
