#include "interface/by_subdomain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <string>

#include "support/domains.h"
#include "support/mesh_validator.h"

namespace vorn::skerra {
namespace {

using namespace support;

/// Adds a contour that shares the nodes which the job has at its places.
void add_adjoining(job& data, const loop& points) {
  std::vector<unsigned> nodes;
  for (const xy p : points) {
    unsigned node = 0;
    while (node < data.pos.cols() && !(data.pos(0, node) == p.x && data.pos(1, node) == p.y)) ++node;
    nodes.push_back(node < data.pos.cols() ? node : add_node(data, p));
  }
  for (std::size_t k = 0; k < nodes.size(); ++k) add_edge(data, nodes[k], nodes[(k + 1) % nodes.size()]);
}

/// The unit square, and a roof on its right that is not four-sided.
job square_and_roof() {
  job data = square(4);
  add_adjoining(data, polygon({{1, 0}, {2, 0.5}, {1, 1}}, 0.25));
  return data;
}

class BySubdomain : public testing::Test {
 protected:
  BySubdomain() {
    mode.by_subdomain_flag = true;
    mode.user_pointer = this;
    mode.display_fn = [](void* user, unsigned, const char* text) {
      if (std::string(text) == "Initialization.\n") ++static_cast<BySubdomain*>(user)->runs;
    };
    mode.interrupt_fn = [](void* user, double value) {
      auto& test = *static_cast<BySubdomain*>(user);
      test.progress.push_back(value);
      return test.progress.size() > test.patience;
    };
  }

  job run(job data) {
    runs = 0;
    progress.clear();
    mesher(mode).run(data);
    return data;
  }

  /// Checks that there was no falling back on a run over the whole domain.
  job meshed(const job& given) {
    const job result = run(given);
    EXPECT_EQ(mesh_fault(given, mode, result), "");
    EXPECT_EQ(runs, 1 + result.n_subdomains);
    return result;
  }

  mesher::operating_mode_type mode;
  unsigned runs = 0;
  std::vector<double> progress;
  std::size_t patience = SIZE_MAX;  // the calls that pass before the host interrupts
};

TEST_F(BySubdomain, EachFourSidedSubdomainGetsAGrid) {
  job given = square(4);
  add_adjoining(given, rectangle({1, 0}, {3, 1}, 0.25));
  add_adjoining(given, rectangle({0, 1}, {1, 1.5}, 0.25));
  mode.edge_histogram_flag = true;
  mode.progress_start = 5;
  const job result = meshed(given);
  EXPECT_EQ(result.n_subdomains, 3U);
  EXPECT_EQ(result.n_quads, 56U);
  EXPECT_NEAR(result.qmin, 1, 1e-9);
  EXPECT_EQ(std::count(result.neighbors.data(), result.neighbors.data() + 4 * 56, UINT_MAX), 16 + 24 + 12);
  EXPECT_EQ(progress.front(), 0);
  EXPECT_NEAR(progress.back(), 1, 1e-12);
  for (std::size_t k = 1; k < progress.size(); ++k) EXPECT_GE(progress[k], progress[k - 1] - 1e-12);
}

TEST_F(BySubdomain, FreeMeshesConformAtTheirInterfaces) {
  job stretched = inclusion(0.125);
  set_metrics(stretched, [](xy p) { return metric_of(0.16, 0.1, p.y); });
  for (const bool all_quad : {true, false}) {
    mode.all_quad_flag = all_quad;
    EXPECT_NEAR(meshed(square_and_roof()).area, 1.5, 1e-12);
    EXPECT_NEAR(meshed(stretched).area, 1, 1e-12);
  }
}

TEST_F(BySubdomain, AHoleIsFilledOnceOrNotAtAll) {
  const job given = plate_with_holes(1, 0.125);
  EXPECT_NEAR(meshed(given).area, enclosed_area(given), 1e-12);
  mode.subdomain_rule = 1;
  EXPECT_NEAR(meshed(given).area, 1, 1e-12);
}

TEST_F(BySubdomain, HardEdgesAndNodesInsideASubdomainAreKept) {
  job given = square_and_roof();
  const unsigned line = add_node(given, {0.3, 0.3}), lone = add_node(given, {1.3, 0.5});
  add_edge(given, line, add_node(given, {0.45, 0.45}));
  add_edge(given, lone + 1, add_node(given, {0.6, 0.65}));
  add_edge(given, lone, lone);
  for (const bool all_quad : {true, false}) {
    mode.all_quad_flag = all_quad;
    EXPECT_NE(meshed(given).ancestors[lone], UINT_MAX);
  }
}

TEST_F(BySubdomain, ARecordThatIsRunAgainHoldsTheNewElementsOnly) {
  const job once = meshed(square_and_roof());
  EXPECT_EQ(meshed(once).n_elements, once.n_elements);
}

TEST_F(BySubdomain, TheFirstWarningStandsUnlessTheHostInterrupts) {
  // Whichever comes first, the flat cell has a warning and the other has none.
  const loop flat{{0, 0}, {1, 0}, {1, 0.001}, {0, 0.001}}, plain{{0, 0.001}, {1, 0.001}, {1, 1}, {0, 1}};
  mode.all_quad_flag = false;
  for (const double flip : {1, -1}) {
    job given;
    for (loop cell : flip > 0 ? std::vector{flat, plain} : std::vector{plain, flat}) {
      for (xy& p : cell) p = {flip * p.x, flip * p.y};
      add_adjoining(given, cell);
    }
    patience = SIZE_MAX;
    const job result = meshed(given);
    EXPECT_EQ(result.warning_code, warning_shape_quality);
    EXPECT_STREQ(result.message, "SHAPE QUALITY WARNING");

    patience = progress.size() - 5;
    EXPECT_EQ(run(given).warning_code, warning_interruption);
  }
}

TEST_F(BySubdomain, TheFallbackStartsFromTheRecordAsItWasGiven) {
  // One subdomain has metrics that make a mere sliver of each of its elements.
  for (const double doomed_from : {0, 2}) {
    job given = bounded_by({rectangle({0, 0}, {1, 1}, 0.25), rectangle({2, 0}, {3, 1}, 0.25)});
    set_metrics(given, [&](xy p) { return tensor{p.x >= doomed_from && p.x <= doomed_from + 1 ? 1e-26 : 16, 0, 16}; });
    job untouched = given;
    EXPECT_FALSE(mesh_subdomain_by_subdomain(mode, untouched));
    EXPECT_EQ(untouched.pos.cols(), given.pos.cols());
    EXPECT_TRUE(untouched.connectM.empty() && untouched.colors.empty() && !untouched.error_raised());

    const job result = run(given);
    mode.by_subdomain_flag = false;
    const job whole = run(given);
    mode.by_subdomain_flag = true;
    EXPECT_EQ(result.error_code, whole.error_code);
    EXPECT_EQ(result.n_elements, whole.n_elements);
    EXPECT_EQ(result.n_total_nodes, whole.n_total_nodes);
  }
}

TEST_F(BySubdomain, AfterAFailedFirstPassTheWholeDomainIsMeshedUnderTheHostsSettings) {
  job given = square_and_roof();
  add_edge(given, add_node(given, {5, 5}), add_node(given, {5, 6}));
  mode.strict_flag = mode.all_quad_flag = false;
  const job result = run(given);
  EXPECT_EQ(mesh_fault(given, mode, result), "");
  EXPECT_EQ(result.outside_edges.size(), 1U);
  EXPECT_EQ(runs, 2U);
}

TEST_F(BySubdomain, AnInterruptionLeavesAWholeMeshOrNoneAndStartsNoFurtherRun) {
  job given = square_and_roof();
  const unsigned lone = add_node(given, {1.3, 0.5});
  add_edge(given, lone, lone);
  meshed(given);
  const std::vector<double> calls = progress;
  for (patience = 0; calls[patience] < 0.9; ++patience) {
    SCOPED_TRACE(patience);
    const job result = run(given);
    EXPECT_EQ(result.error_code, 0);
    EXPECT_EQ(result.warning_code, warning_interruption);
    EXPECT_EQ(outcome_fault(given, mode, result), "");
    EXPECT_TRUE(result.n_elements == 0 || runs == 3);
    EXPECT_LE(runs, patience == 0 ? 1U : calls[patience] < 0.1 ? 2U : 3U);
  }
}

TEST_F(BySubdomain, IsNotForJobsWithAnythingToShareOut) {
  job isolated = square(2), with_background = square(2);
  isolated.isolated_nodes.push_back(add_node(isolated, {0.5, 0.5}));
  add_background(with_background, 1, [](xy) { return metric_of(1, 1); });
  EXPECT_FALSE(may_mesh_by_subdomain(mode, isolated));
  EXPECT_FALSE(may_mesh_by_subdomain(mode, with_background));

  mode.uniform_metric = metric_of(1, 1);
  EXPECT_FALSE(may_mesh_by_subdomain(mode, square(2)));
  mode.uniform_metric_blend = DBL_MAX;
  EXPECT_TRUE(may_mesh_by_subdomain(mode, square(2)));
}

}  // namespace
}  // namespace vorn::skerra
