// Counts of values by bin, with their minimum, mean and maximum.
#pragma once

#include <cassert>
#include <cmath>
#include <cstddef>
#include <vector>

#include "vorn/dense1D.h"
#include "vorn/export.h"

namespace vorn::holvi {

/// A value type: copies share nothing.
///
/// Bin i takes the values from bound i up to, but without, bound i + 1; the last bin takes its upper bound too.
/// The total and the statistics cover every value, inside the bounds or not; without hits the statistics are 0.
class VORN_API histogram {
 public:
  /// Without bins.
  histogram() = default;

  /// Without hits. The bounds must ascend.
  explicit histogram(const dense1D<double>& bounds);

  /// Records one value. A NaN counts as `larger`.
  void process(double value) noexcept;

  /// Records every value.
  void process(const dense1D<double>& values) noexcept;

  /// Forgets the values and keeps the bounds.
  void clear_hits() noexcept;

  /// The number of bins.
  std::size_t bins() const noexcept { return hits_.size(); }

  /// Bound `i`, for `i` up to and with `bins()`.
  double lower_bin_bound(std::size_t i) const noexcept {
    assert(i < bounds_.size());
    return bounds_[i];
  }

  /// How many values fell into bin `i`.
  unsigned hits(std::size_t i) const noexcept {
    assert(i < bins());
    return hits_[i];
  }

  /// How many values were recorded.
  unsigned total_hits() const noexcept { return tally_.total; }
  /// How many values lay above the last bound.
  unsigned larger() const noexcept { return tally_.larger; }
  /// How many values lay below the first bound.
  unsigned smaller() const noexcept { return tally_.smaller; }

  /// The least value recorded.
  double min_value() const noexcept { return tally_.total ? tally_.min : 0; }
  /// The mean of the values recorded.
  double mean_value() const noexcept { return tally_.total ? tally_.sum / tally_.total : 0; }
  /// The greatest value recorded.
  double max_value() const noexcept { return tally_.total ? tally_.max : 0; }

 private:
  struct tally {
    unsigned total = 0, smaller = 0, larger = 0;
    double min = HUGE_VAL, max = -HUGE_VAL, sum = 0;
  };

  std::vector<double> bounds_;
  std::vector<unsigned> hits_;
  tally tally_;
};

}  // namespace vorn::holvi
