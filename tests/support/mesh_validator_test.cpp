/*
 * Tests the validator on a mesh of two squares written by hand, without running the mesher. The
 * first test spoils one output at a time in a fresh copy and looks for a word of the expected
 * fault. The second regularizes: it moves a boundary node, then turns the mesh into a refused job
 * step by step.
 */
#include "support/mesh_validator.h"

#include <gmock/gmock.h>

#include <utility>

#include "support/domains.h"

namespace vorn::skerra::support {
namespace {

/// Two unit squares side by side, as a run would return them.
job meshed(job data) {
  constexpr unsigned none = UINT_MAX;
  const unsigned elements[2][4] = {{0, 1, 4, 5}, {1, 2, 3, 4}};
  data.connectM = dense2D<unsigned>(4, 2);
  std::copy_n(elements[0], 4, &data.connectM(0, 0));
  std::copy_n(elements[1], 4, &data.connectM(0, 1));
  data.neighbors = dense2D<unsigned>(4, 2, none);
  // The squares share the edge 1-4. It is side 1 of element 0, from 1 to 4, and side 3 of element
  // 1, from 4 to 1, so these two entries differ from none.
  data.neighbors(1, 0) = 1;
  data.neighbors(3, 1) = 0;
  for (unsigned e : {0, 0, 1, 1, 1, 0}) data.ancestors.push_back(e);
  data.colors = dense1D<unsigned>(2, 1);
  data.shape_qualities = dense1D<double>(2, 1);
  set_metrics(data, [](xy) { return metric_of(1, 1); });
  data.n_elements = data.n_quads = 2;
  data.n_nodes = data.n_total_nodes = 6;
  data.area = data.area_quads = 2;
  data.qmin = data.n_subdomains = 1;
  return data;
}

TEST(MeshValidator, PassesASoundMeshAndNamesEachDamage) {
  const job given = bounded_by({{{0, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 1}, {0, 1}}});
  EXPECT_EQ(mesh_fault(given, {}, meshed(given)), "");

  // The word must come from the first check that fails, so these cases also fix the order of the
  // checks.
  const std::pair<const char*, void (*)(job&)> damages[] = {
      {"error -107", [](job& d) { d.error_code = error_boundary_parity; }},
      {"moved", [](job& d) { d.pos(0, 1) += 1e-15; }},
      {"connectB", [](job& d) { std::swap(d.connectB(0, 0), d.connectB(1, 0)); }},
      {"folded", [](job& d) { std::swap(d.connectM(0, 0), d.connectM(2, 0)); }},
      {"twice", [](job& d) { std::copy_n(&d.connectM(0, 0), 4, &d.connectM(0, 1)); }},
      {"missing", [](job& d) { d.connectM(3, 0) = UINT_MAX; }},
      {"area", [](job& d) { d.area = 2.001; }},
      {"neighbor", [](job& d) { d.neighbors(3, 1) = UINT_MAX; }},
      {"ancestor", [](job& d) { d.ancestors[0] = 1; }},
      {"quality", [](job& d) { d.metrics(0, 0) = 4; }},
      {"color", [](job& d) { d.colors[1] = d.n_subdomains = 2; }},
  };
  for (const auto& [word, damage] : damages) {
    job result = meshed(given);
    damage(result);
    EXPECT_THAT(mesh_fault(given, {}, result), testing::HasSubstr(word));
  }
}

TEST(MeshValidator, AGivenMeshKeepsItsBoundaryAndARefusedJobItsInputs) {
  const mesher::operating_mode_type mode{.basic_mode = 1};
  job given = meshed(bounded_by({{{0, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 1}, {0, 1}}}));
  job slid = given;
  // Node 1 slides along the straight bottom side, so the total area stays 2 and the places of the
  // edge ends must reveal the move.
  slid.pos(0, 1) += 0.1;
  EXPECT_EQ(outcome_fault(given, mode, given), "");
  EXPECT_THAT(outcome_fault(given, mode, slid), testing::HasSubstr("hard edge"));
  // Without a given connectB the rims are compared, which gives a different message.
  given.connectB.clear();
  EXPECT_THAT(outcome_fault(given, mode, slid), testing::HasSubstr("boundary"));

  job refused = given;
  refused.n_elements = 0;
  // No elements, no error and no interruption: a regularizing run may not end like that.
  EXPECT_THAT(outcome_fault(given, mode, refused), testing::HasSubstr("neither"));
  refused.error_code = error_data;
  refused.message[0] = 'D';
  EXPECT_EQ(outcome_fault(given, mode, refused), "");
  refused.metrics(0, 0) /= 4;
  EXPECT_THAT(outcome_fault(given, mode, refused), testing::HasSubstr("metrics"));
}

}  // namespace
}  // namespace vorn::skerra::support
