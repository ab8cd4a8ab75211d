// The times of the data record.
#pragma once

#include <chrono>

namespace vorn::skerra {

class stopwatch {
 public:
  /// Seconds since construction, in whole milliseconds.
  double seconds() const { return 0.001 * static_cast<double>((now() - start_).count()); }

 private:
  using tick = std::chrono::time_point<std::chrono::steady_clock, std::chrono::milliseconds>;

  static tick now() { return std::chrono::floor<std::chrono::milliseconds>(std::chrono::steady_clock::now()); }

  tick start_ = now();
};

}  // namespace vorn::skerra
