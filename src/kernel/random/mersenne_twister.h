// The source of every random choice. Each owner has a stream of its own, seeded with 1, and the draws are spelled out
// here because those of the standard distributions differ from one library to the next.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <span>
#include <utility>

namespace vorn::skerra {

/// MT19937.
class mersenne_twister {
 public:
  mersenne_twister() { initialize(1); }

  void initialize(std::uint32_t seed) {
    state_[0] = seed;
    for (std::uint32_t i = 1; i < words; ++i) state_[i] = 1812433253U * (state_[i - 1] ^ (state_[i - 1] >> 30)) + i;
    next_ = words;
  }

  std::uint32_t operator()() {
    if (next_ == words) reload();
    return outputs_[next_++];
  }

  /// An integer in [0, n]: the first word, cut to the bits that n needs, that is not above n.
  unsigned uniform_int(unsigned n) {
    const auto mask = static_cast<std::uint32_t>((std::uint64_t{1} << std::bit_width(n)) - 1);
    // Two words at once: which of them to take is then a choice, not a branch that is guessed wrong a quarter of the
    // time when n is 2.
    if (next_ + 1 < words) {
      const unsigned first = outputs_[next_] & mask, second = outputs_[next_ + 1] & mask;
      const bool first_fits = first <= n;
      if (first_fits || second <= n) {
        next_ += first_fits ? 1 : 2;
        return first_fits ? first : second;
      }
    }
    for (;;)
      if (const unsigned drawn = (*this)() & mask; drawn <= n) return drawn;
  }

  /// A number in [-1, 1].
  double uniform_signed() { return (*this)() * (2.0 / UINT32_MAX) - 1; }

  void shuffle(std::span<unsigned> list) {
    for (unsigned i = 1; i < list.size(); ++i) std::swap(list[i], list[uniform_int(i)]);
  }

 private:
  static constexpr unsigned words = 624, shift = 397;

  static std::uint32_t twisted(std::uint32_t word, std::uint32_t following) {
    const std::uint32_t y = (word & 0x80000000U) | (following & 0x7fffffffU);
    return (y >> 1) ^ (-(y & 1) & 0x9908b0dfU);
  }

  static std::uint32_t tempered(std::uint32_t y) {
    y ^= y >> 11;
    y ^= (y << 7) & 0x9d2c5680U;
    y ^= (y << 15) & 0xefc60000U;
    return y ^ (y >> 18);
  }

  /// The next 624 words, tempered all at once: loops without a branch, which the compiler runs several words wide.
  void reload() {
    for (unsigned i = 0; i < words - shift; ++i) state_[i] = state_[i + shift] ^ twisted(state_[i], state_[i + 1]);
    for (unsigned i = words - shift; i < words - 1; ++i)
      state_[i] = state_[i + shift - words] ^ twisted(state_[i], state_[i + 1]);
    state_[words - 1] = state_[shift - 1] ^ twisted(state_[words - 1], state_[0]);
    for (unsigned i = 0; i < words; ++i) outputs_[i] = tempered(state_[i]);
    next_ = 0;
  }

  std::array<std::uint32_t, words> state_{}, outputs_{};
  unsigned next_ = words;
};

}  // namespace vorn::skerra
