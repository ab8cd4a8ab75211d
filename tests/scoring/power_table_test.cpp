/*
 * Compares power_table with std::pow by relative error over a dense sweep of magnitudes, then pins
 * the results at 1, 0, infinity, a negative number and NaN.
 */
#include "scoring/power_table.h"

#include <gtest/gtest.h>

namespace vorn::skerra {
namespace {

TEST(PowerTable, AgreesWithPowToRounding) {
  for (const double exponent : {0.01, 0.5, 0.6, 0.99}) {
    const power_table power(exponent);
    // The steps run x from 2^-6.67 to 2^6.67, about 0.0098 to 102.
    for (int step = -20000; step <= 20000; ++step) {
      const double x = std::exp2(step / 3000.0);
      ASSERT_NEAR(power(x) / std::pow(x, exponent), 1, 1e-15) << x << " to the " << exponent;
    }
    EXPECT_EQ(power(1), 1);
    EXPECT_EQ(power(0), 0);
    EXPECT_EQ(power(HUGE_VAL), HUGE_VAL);
    EXPECT_TRUE(std::isnan(power(-1)) && std::isnan(power(NAN)));
  }
}

}  // namespace
}  // namespace vorn::skerra
