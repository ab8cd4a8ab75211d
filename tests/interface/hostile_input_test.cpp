// What the fuzzers found.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "support/domains.h"
#include "support/mesh_validator.h"
#include "support/runs.h"

namespace vorn::skerra::support {
namespace {

using settings = mesher::operating_mode_type;

// Metrics go with the inverse square of a length, so lengths measured in the metric stay the same.
// With exponent 1 the coordinates double and the metrics are quartered.
job scaled(job data, int exponent) {
  for (double& x : data.pos.as_vector()) x = std::ldexp(x, exponent);
  for (double& m : data.metrics.as_vector()) m = std::ldexp(m, -2 * exponent);
  return data;
}

TEST(HostileInput, TheUnitOfLengthDoesNotMatter) {
  job domain = l_shape(0.25), mesh = quad_grid(4, 0.2);
  for (job* data : {&domain, &mesh}) set_metrics(*data, [](xy p) { return metric_of(0.2, 0.4, p.x); });
  for (const unsigned basic_mode : {0, 1, 2}) {
    const job& given = basic_mode == 1 ? mesh : domain;
    const job ordinary = result_of(given, {.basic_mode = basic_mode});
    for (const int exponent : {-500, -270, 270, 500}) {
      SCOPED_TRACE(testing::Message() << "mode " << basic_mode << " at 2^" << exponent);
      const job result = result_of(scaled(given, exponent), {.basic_mode = basic_mode});
      EXPECT_EQ(result.n_elements, ordinary.n_elements);
      EXPECT_NEAR(result.qmin, ordinary.qmin, 1e-6);
    }
    // Here squares leave the range of a double, which ends just below 2^1024: at 2^530 the square
    // of a length near 1 is about 2^1060, and at 2^-530 the metrics are multiplied by 2^1060. At
    // 2^500 the square, 2^1000, still fits.
    for (const int exponent : {-530, 530})
      EXPECT_EQ(result_of(scaled(given, exponent), {.basic_mode = basic_mode}).error_code, error_data);
  }
}

TEST(HostileInput, AbsurdMetricsSpoilNoMesh) {
  // Products of such entries leave the range of a double: 1e-170 squared underflows to zero and
  // 1e300 squared overflows, while 1 beside 1e-300 asks for two sizes whose ratio is 1e150.
  for (const tensor& m : {tensor{1e-170, -6e-171, 1e-170}, tensor{0, 0, 1e-287}, tensor{1e300, 0, 1e300},
                          tensor{1, 0, 1e-300}, tensor{5e14, 9e14, 4e15}}) {
    SCOPED_TRACE(m[0]);
    job given = disc(12);
    set_metrics(given, [&](xy p) { return p.x > 0 ? m : tensor{0, 0, 0}; });
    result_of(given, {.all_quad_flag = false, .boundary_background_flag = true, .nodes_limit = 100});
  }
}

TEST(HostileInput, EveryNodeEndsWithAMetric) {
  job given = square(6);
  set_metrics(given, [](xy p) { return p.x == 1 && p.y == 0 ? tensor{1e300, 0, 1e13} : tensor{4171, 1142, 361}; });
  EXPECT_EQ(result_of(given, {}).n_quads, 36u);
}

TEST(HostileInput, ALoopWithLooseEdgesAtOneNodeIsNoSingleLoop) {
  for (unsigned node = 0; node < 8; ++node) {
    job given = square(2);
    for (const xy end : {xy{0.4, 0.55}, xy{0.62, 0.47}}) add_edge(given, node, add_node(given, end));
    result_of(given, {});
  }
}

TEST(HostileInput, AnInterruptedFirstPassHasNoSubdomains) {
  job given = square(2);
  add_edge(given, 0, 0);
  const settings mode{.by_subdomain_flag = true, .interrupt_fn = [](void*, double) { return true; }};
  EXPECT_EQ(result_of(given, mode).warning_code, warning_interruption);
}

TEST(HostileInput, LocalOperationsKeepToTheNodesLimit) {
  job given = disc(8);
  add_background(given, 2, [](xy p) { return metric_of(0.1, 0.3, p.x); });
  settings mode{.all_quad_flag = false, .node_removal_flag = false, .optim_level = 10};
  // The limit itself is the loop variable and takes the values 56, 58, 60, 62 and 64. With node
  // removal off, surplus insertions would not be taken back.
  for (mode.nodes_limit = 56; mode.nodes_limit <= 64; mode.nodes_limit += 2)
    EXPECT_LE(result_of(given, mode).n_nodes, mode.nodes_limit);
}

TEST(HostileInput, TheSplitDoesNotMultiplyWhatTheOptimiserAddedUpToTheLimit) {
  job given = disc(32);
  add_background(given, 2, [](xy) { return metric_of(0.02, 0.02); });
  for (const unsigned limit : {200U, 500U, 2000U}) {
    const job result = result_of(given, {.nodes_limit = limit, .optim_level = 8});
    EXPECT_EQ(result.warning_code, warning_nodes_limit);
    // An overrun of 5 percent is tolerated, so 210 nodes will do for a limit of 200.
    EXPECT_LE(result.n_nodes, 1.05 * limit);
  }
}

TEST(HostileInput, TinySizesBesideTheBackgroundAreNotSampledForEver) {
  job given = disc(12);
  const auto tiny = [](xy) { return metric_of(1e-6, 1e-6); };
  add_background(given, 1, tiny);
  // One triangle of the background is left, so part of the disc lies beside it. A side of the disc
  // is about 0.52 long, which at a size of 1e-6 would mean some 500000 samples for a mesh of 30
  // nodes.
  given.background_mesh.resize(3, 1);
  set_metrics(given, tiny);
  EXPECT_EQ(result_of(given, {.all_quad_flag = false, .nodes_limit = 30}).warning_code, warning_nodes_limit);
}

TEST(HostileInput, ElementsOfColorZeroAreJudgedLikeTheOthers) {
  job given = quad_grid(3, 0.2);
  given.colors = dense1D<unsigned>(9, 1);
  given.colors[0] = 0;
  EXPECT_NEAR(result_of(given, {.basic_mode = 1}).area, 1, 1e-12);

  given.pos(0, 0) = given.pos(1, 0) = 0.3;  // folds that element alone
  EXPECT_EQ(result_of(given, {.basic_mode = 1}).error_code, error_degenerated_element);
}

TEST(HostileInput, ARibbonThatCurlsOntoItselfGetsNoGrid) {
  // Outer points run forward at radius 1 and inner ones backward at 0.9, which closes the loop. A
  // step is 0.08 radians: 77 steps turn by 6.16, just short of the full circle of 6.28, and give
  // one quadrilateral per step; 83 steps turn by 6.64, so the ends overlap.
  const auto ribbon = [](unsigned steps) {
    loop points(2 * steps + 2);
    for (unsigned k = 0; k <= steps; ++k) {
      points[k] = {std::cos(0.08 * k), std::sin(0.08 * k)};
      points[2 * steps + 1 - k] = {0.9 * points[k].x, 0.9 * points[k].y};
    }
    return bounded_by({points});
  };
  EXPECT_EQ(result_of(ribbon(77), {}).n_quads, 77u);
  EXPECT_EQ(result_of(ribbon(83), {}).error_code, error_edge);
}

TEST(HostileInput, AGivenMeshThatOverlapsItselfComesBackWithoutARepeatedEdge) {
  // The better diagonal of the poor quadrilateral is also a side of the triangle that lies on it.
  job given;
  for (const xy p : {xy{0, 0}, {1, -2}, {2, 0}, {1, 0.01}, {3, 1}}) add_node(given, p);
  given.connectM = dense2D<unsigned>(4, 2);
  // Filled column by column: the quadrilateral 0 1 2 3, then the triangle 3 1 4. Node 3 lies 0.01
  // above the diagonal 0-2, so a cut there leaves a sliver, while a cut along 1-3 repeats a side
  // of the triangle.
  std::ranges::copy(std::array{0u, 1u, 2u, 3u, 3u, 1u, 4u, UINT_MAX}, given.connectM.data());
  EXPECT_EQ(result_of(given, {.basic_mode = 1, .all_quad_flag = false, .refine_flag = false}).error_code, error_data);
}

TEST(HostileInput, ProgressGoesOnAfterASubdomainHasFailed) {
  job given = disc(12);
  set_metrics(given, [](xy) { return tensor{1, 0, 1e-30}; });  // the first pass does not see them
  double reached = 0;
  const auto watch = [](void* last, double progress) {
    // `exchange` stores the new value and hands back the previous one, so progress is compared
    // with the call before; 1e-12 allows for rounding.
    EXPECT_GE(progress, std::exchange(*static_cast<double*>(last), progress) - 1e-12);
    return false;
  };
  const settings mode{.by_subdomain_flag = true, .nodes_limit = 50, .interrupt_fn = watch, .user_pointer = &reached};
  EXPECT_TRUE(result_of(given, mode).error_raised());
}

}  // namespace
}  // namespace vorn::skerra::support
