/*
 * Checks that validating the mesher's settings returns the code of the first one out of range, and
 * that a reset makes them valid.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "vorn/skerra/mesher.h"

namespace vorn::skerra {
namespace {

using settings = mesher::operating_mode_type;

TEST(OperatingMode, CheckGivesTheFirstFailure) {
  // Rows with two faults fix the order, so a bad blend hides a bad shape weight. NaN passes for
  // the blend and the least quality but fails elsewhere.
  const struct {
    settings mode;
    int expected;
  } cases[] = {
      {{}, 0},
      {{.uniform_metric_blend = 0, .shape_weight = 1, .quad_weight = 0}, 0},
      {{.uniform_metric_blend = NAN, .min_quad_quality = NAN}, 0},
      {{.uniform_metric_blend = -1, .shape_weight = 2}, -15},
      {{.shape_weight = 1.01, .quad_weight = 2}, -16},
      {{.shape_weight = NAN}, -16},
      {{.quad_weight = -0.01, .min_quad_quality = -1}, -17},
      {{.quad_weight = NAN}, -17},
      {{.min_quad_quality = -0.01, .refinement_spacing = 0}, -18},
      {{.refinement_spacing = 0}, -19},
      {{.refinement_spacing = NAN}, -19},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(&c - cases);
    settings mode = c.mode;
    EXPECT_EQ(mode.check(), c.expected);
    mode.reset();
    EXPECT_TRUE(mode.valid());
  }
}

}  // namespace
}  // namespace vorn::skerra
