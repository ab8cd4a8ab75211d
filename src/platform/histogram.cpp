#include "vorn/holvi/histogram.h"

#include <algorithm>
#include <cassert>

namespace vorn::holvi {

histogram::histogram(const dense1D<double>& bounds)
    : bounds_(bounds.begin(), bounds.end()), hits_(bounds.empty() ? 0 : bounds.size() - 1) {
  assert(std::is_sorted(bounds_.begin(), bounds_.end()));
}

void histogram::process(double value) noexcept {
  ++tally_.total;
  tally_.sum += value;
  tally_.min = std::min(tally_.min, value);
  tally_.max = std::max(tally_.max, value);

  if (hits_.empty()) return;
  if (value < bounds_.front()) {
    ++tally_.smaller;
  } else if (value <= bounds_.back()) {
    // The bin is the number of inner bounds up to the value. Over so few, counting beats a mispredicted search.
    ++hits_[std::count_if(bounds_.begin() + 1, bounds_.end() - 1, [value](double bound) { return bound <= value; })];
  } else {
    ++tally_.larger;
  }
}

void histogram::process(const dense1D<double>& values) noexcept {
  for (const double value : values) process(value);
}

void histogram::clear_hits() noexcept {
  std::fill(hits_.begin(), hits_.end(), 0);
  tally_ = {};
}

}  // namespace vorn::holvi
