/*
 * Checks the scores that rate new elements against those they would replace, and the masks that
 * hold nodes and elements fixed. The fixture covers one square by four triangles, two triangles or
 * one quadrilateral, and the tests score one cover against another. The reference must be set
 * before a candidate is scored, and the angle records must be updated after the mesh has changed.
 */
#include "scoring/criteria.h"

#include <gtest/gtest.h>

#include "scoring/fixed_masks.h"

namespace vorn::skerra {
namespace {

double change_score(criteria_q4& scoring, criteria_q4::elements old, criteria_q4::elements candidate) {
  scoring.set_reference(old);
  return scoring.score(candidate);
}

/// The unit square as four triangles around node 4.
class Criteria : public testing::Test {
 protected:
  Criteria() {
    mesh.assign_nodes({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5, 0.5}}, std::vector(5, metric::isotropic(1)));
    mesh.assign_elements(fan, {1, 1, 1, 1});
    mesh.update_qualities();
  }

  const std::vector<mixed_element> fan{{0, 1, 4, no_id}, {1, 2, 4, no_id}, {2, 3, 4, no_id}, {3, 0, 4, no_id}},
      halves{{0, 1, 2, no_id}, {0, 2, 3, no_id}}, whole{{0, 1, 2, 3}};
  mesh_core_q4 mesh;
};

TEST_F(Criteria, CountsMatterUpToADifferenceOfTwo) {
  criteria_q4 scoring(mesh, {.triangle_base = 0.25, .quad_base = 0.81});
  // The exponent is half the change in a count, which is cut off at two. Going from four triangles
  // to none thus gives 0.25 ^ -1 = 4, and one more quadrilateral 0.81 ^ 0.5 = 0.9.
  EXPECT_DOUBLE_EQ(change_score(scoring, fan, halves), 4);
  EXPECT_DOUBLE_EQ(change_score(scoring, fan, whole), 4 * 0.9);
  EXPECT_DOUBLE_EQ(change_score(scoring, whole, fan), 0.25 / 0.9);
}

TEST_F(Criteria, TheShareOfHardCornersCosts) {
  mesh.hard_entities.add_node(0);
  criteria_q4 scoring(mesh, {.hard_corner_base = 0.35});
  // Node 0 fills 2 of the 6 corners in the halves and 2 of 12 in the fan; the exponent is the
  // difference.
  EXPECT_DOUBLE_EQ(change_score(scoring, fan, halves), std::pow(0.35, 2.0 / 6 - 2.0 / 12));
  EXPECT_DOUBLE_EQ(change_score(scoring, halves, whole), std::pow(0.35, 1.0 / 4 - 2.0 / 6));
}

TEST_F(Criteria, NodeAnglesFollowTheMesh) {
  const auto regularity = [](double least, double mean) { return std::pow(least, 0.75) * mean * mean; };
  // Each node compares its real angle with the ideal one, 60 for each triangle corner, smaller
  // over larger. The centre has 4 * 60 = 240 against 360, and the square's corners have 90 against
  // 120.
  const double of_fan = regularity(240.0 / 360, (4 * 90.0 / 120 + 240.0 / 360) / 5);
  const double of_halves = regularity(60.0 / 90, (60.0 / 90 + 90.0 / 120) / 2);
  criteria_q4 scoring(mesh);
  scoring.build_node_angle_records();
  EXPECT_NEAR(change_score(scoring, fan, whole), 1 / of_fan, 1e-5);
  EXPECT_NEAR(change_score(scoring, fan, halves), of_halves / of_fan, 1e-5);

  ASSERT_FALSE(mesh.replace_elements(std::array{0U, 1U, 2U, 3U}, halves, std::array{1.0, 1.0}).empty());
  EXPECT_FALSE(scoring.ideal_angles_are_true());
  // The records do not follow the replacement by themselves and need the same old and new
  // elements.
  scoring.update_ideal_angles(fan, halves);
  EXPECT_TRUE(scoring.ideal_angles_are_true());
  EXPECT_NEAR(change_score(scoring, halves, fan), of_fan / of_halves, 1e-5);  // node 4 is a new one now
}

// The searches skip whatever the bounds rule out.
TEST_F(Criteria, TheReferenceScoresOneAndNoCandidateBeatsTheBounds) {
  mesh.hard_entities.add_node(4);
  // A base above 1 rewards a higher count instead of charging for it, so the bounds are tried with
  // both kinds.
  for (const criteria_weights weights : {criteria_weights{0.4, 0.95, 0.35}, {3, 0.95, 0.35}, {0.4, 2, 2}}) {
    criteria_q4 scoring(mesh, weights);
    scoring.build_node_angle_records();
    scoring.set_reference(fan);
    EXPECT_NEAR(scoring.score(fan), 1, 1e-5);
    for (const auto& candidate : {fan, halves, whole}) {
      const double bound = scoring.best_score_for_counts(element_counts::of(candidate));
      EXPECT_LE(scoring.score(candidate), bound * (1 + 1e-12));
      EXPECT_LE(bound, scoring.best_score());
    }
  }
}

TEST_F(Criteria, MasksFixTheRimAndWhateverTouchesTheOutside) {
  const fixed_masks inside(mesh, fixed_masks::quads::free);
  // The mesh ends at node 4, and asking for node 5 must simply give false.
  for (unsigned node = 0; node < 6; ++node) EXPECT_EQ(inside.holds_node(node), node < 4);

  mesh.colors[2] = outside_color;
  const fixed_masks cut(mesh, fixed_masks::quads::free);
  // Node 4 belongs to the outside triangle as well, so it may no longer move.
  EXPECT_TRUE(cut.holds_node(4));
  for (unsigned e = 0; e < 5; ++e) EXPECT_EQ(cut.holds_element(e), e == 2);
}

}  // namespace
}  // namespace vorn::skerra
