#include "triangle/candidate_clusters.h"

#include <gtest/gtest.h>

#include "kernel/arrays/array_routines.h"
#include "kernel/field/background_field.h"
#include "support/samples.h"

namespace vorn::skerra {
namespace {

TEST(CandidateClusters, TwinsMergeButACandidateWithoutMetricJoinsNone) {
  const samples::triangle_grid grid(4);
  const metric size_tenth = metric::isotropic(0.1);
  background_field background(grid.coords, std::vector(grid.coords.size(), size_tenth),
                              background_field::triangulation::all_live(grid.connect), nullptr);
  // Two proposals of nearly one point, one far from them, and one without a metric between the two.
  std::vector<field_site> candidates{
      {{{0.5, 0.5}, size_tenth}}, {{{0.5, 0.51}, size_tenth}}, {{{0.2, 0.2}, size_tenth}}, {{{0.5, 0.505}, metric{}}}};
  mersenne_twister random, reference;
  candidate_clusters(background.field()).cluster_candidates(candidates, random);

  ASSERT_EQ(candidates.size(), 3U);
  EXPECT_NEAR(squared_distance(candidates[0].position, {0.5, 0.505}), 0, 1e-24);
  EXPECT_EQ(candidates[1].position, (point{0.2, 0.2}));
  EXPECT_EQ(candidates[2].tensor, metric{});
  // The candidates enter their tree in a shuffled order, and nothing else draws.
  std::vector<unsigned> ids = identity_map(4);
  reference.shuffle(ids);
  EXPECT_EQ(random(), reference());
}

}  // namespace
}  // namespace vorn::skerra
