// Powers with one exponent, for the loops that take millions of them.
#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

namespace vorn::skerra {

/// x^e to a few units in the last place. With x = 2^k c (1 + r), where c is the nearest of a few tabulated values, it
/// is two look-ups and a short binomial series.
class power_table {
 public:
  explicit power_table(double exponent) : exponent_(exponent) {
    for (unsigned i = 0; i < steps; ++i) {
      const double c = 1 + static_cast<double>(i) / steps;
      inverses_[i] = 1 / c;
      step_powers_[i] = std::pow(c, exponent);
    }
    for (int k = -reach; k < reach; ++k)
      octave_powers_[static_cast<unsigned>(k + reach)] = std::pow(std::ldexp(1, k), exponent);
    double binomial = 1;
    for (unsigned n = 0; n < binomials_.size(); ++n) {
      binomial *= (exponent - n) / (n + 1);
      binomials_[n] = binomial;
    }
  }

  double exponent() const { return exponent_; }

  double operator()(double x) const {
    const auto bits = std::bit_cast<std::uint64_t>(x);
    const std::uint64_t nearest = (bits + (std::uint64_t{1} << (step_shift - 1))) >> step_shift;
    const std::uint64_t k = nearest / steps - exponent_bias, octave = k + reach;  // wraps round below 1
    if (octave >= octave_powers_.size()) return std::pow(x, exponent_);
    const double r = std::bit_cast<double>(bits - (k << fraction_bits)) * inverses_[nearest % steps] - 1, r2 = r * r;
    const auto& b = binomials_;
    const double series = r * ((b[0] + b[1] * r) + r2 * ((b[2] + b[3] * r) + r2 * (b[4] + b[5] * r)));
    const double tabulated = octave_powers_[octave] * step_powers_[nearest % steps];
    return tabulated + tabulated * series;
  }

 private:
  static constexpr unsigned fraction_bits = 52, exponent_bias = 1023;
  static constexpr unsigned step_bits = 6, steps = 1U << step_bits, step_shift = fraction_bits - step_bits;
  static constexpr int reach = 4;  // octaves on either side of 1

  double exponent_;
  std::array<double, steps> inverses_{}, step_powers_{};
  std::array<double, std::size_t{2} * reach> octave_powers_{};
  std::array<double, 6> binomials_{};
};

}  // namespace vorn::skerra
