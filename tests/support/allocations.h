// The test program has allocation functions of its own, so that a test can count the blocks and make memory run out.
#pragma once

#include <cstddef>

namespace vorn::skerra::support {

/// The blocks that this thread has allocated, less those that it has freed.
std::ptrdiff_t live_blocks();

/// While it lives, this thread's allocations are numbered from 0, and those from `first` to `last` fail.
class memory_shortage {
 public:
  memory_shortage(std::size_t first, std::size_t last) : first_(first), last_(last) { current_ = this; }
  memory_shortage(const memory_shortage&) = delete;
  ~memory_shortage() { current_ = nullptr; }

  std::size_t requests() const { return requests_; }

  static bool refuses_next() {
    if (!current_) return false;
    const std::size_t number = current_->requests_++;
    return number >= current_->first_ && number <= current_->last_;
  }

 private:
  static inline thread_local memory_shortage* current_ = nullptr;
  std::size_t first_, last_, requests_ = 0;
};

}  // namespace vorn::skerra::support
