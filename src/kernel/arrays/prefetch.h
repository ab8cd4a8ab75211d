// A hint that memory will soon be read. It never changes a result.
#pragma once

namespace vorn::skerra {

template <class... Values>
void prefetch(const Values&... values) {
  (__builtin_prefetch(&values), ...);
  asm volatile("");  // without an effect of its own, GCC drops every call of a function that only prefetches
}

}  // namespace vorn::skerra
