// Two searches for the minimum of a function of one variable.
#pragma once

#include <algorithm>

namespace vorn::skerra {

struct bracket {
  double low, high;
};

struct sample {
  double t, value;
};

/// The bracket of one step on either side of the best of some evenly spaced samples.
template <class Function>
bracket minimize_sampled(Function f, bracket range, unsigned steps) {
  const double step = (range.high - range.low) / steps;
  sample best{range.low, f(range.low)};
  for (unsigned k = 1; k <= steps; ++k) {
    const double t = range.low + k * step;
    if (const double value = f(t); value < best.value) best = {t, value};
  }
  return {std::max(range.low, best.t - step), std::min(range.high, best.t + step)};
}

/// Halves the bracket until it is no wider than `tolerance`, or the function is level over it.
template <class Function>
sample minimize_bracketing(Function f, bracket range, double tolerance) {
  const auto at = [&](double t) { return sample{t, f(t)}; };
  const auto between = [&](const sample& a, const sample& b) { return at((a.t + b.t) / 2); };
  sample low = at(range.low), high = at(range.high);
  if (low.t >= high.t) return low;
  sample middle = between(low, high);
  do {
    if (middle.value >= low.value || middle.value >= high.value) {
      (high.value >= low.value ? high : low) = middle;
      middle = between(low, high);
    } else if (const sample left = between(low, middle); left.value < middle.value) {
      high = middle;
      middle = left;
    } else if (const sample right = between(middle, high); right.value < middle.value) {
      low = middle;
      middle = right;
    } else {
      low = left;
      high = right;
    }
  } while ((middle.value != low.value || middle.value != high.value) && high.t - low.t > tolerance);
  if (low.value < middle.value && low.value < high.value) return low;
  return high.value < middle.value && high.value < low.value ? high : middle;
}

}  // namespace vorn::skerra
