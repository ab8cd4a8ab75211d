// The ids of the nodes or the elements of a mesh. A released id is handed out again before a new one, smallest first.
#pragma once

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdint>
#include <vector>

namespace vorn::skerra {

class id_store {
 public:
  /// One more than the largest id, free or not.
  unsigned size() const { return size_; }
  unsigned free_count() const { return free_count_; }
  bool is_free(unsigned id) const { return (free_[id / word_bits] & bit_of(id)) != 0; }

  /// The smallest free id, else `size()`.
  unsigned take() {
    if (free_count_ == 0) {
      grow(std::size_t{size_} + 1);
      return size_ - 1;
    }
    while (has_free_[first_group_] == 0) ++first_group_;
    const unsigned word = first_group_ * word_bits + static_cast<unsigned>(std::countr_zero(has_free_[first_group_]));
    const unsigned id = word * word_bits + static_cast<unsigned>(std::countr_zero(free_[word]));
    free_[word] &= free_[word] - 1;
    if (free_[word] == 0) has_free_[first_group_] &= has_free_[first_group_] - 1;
    --free_count_;
    return id;
  }

  /// Never allocates, so that a destructor may call it.
  void release(unsigned id) noexcept {
    assert(id < size_ && !is_free(id));
    const unsigned word = id / word_bits;
    free_[word] |= bit_of(id);
    has_free_[word / word_bits] |= bit_of(word);
    first_group_ = free_count_++ == 0 ? word / word_bits : std::min(first_group_, word / word_bits);
  }

  /// Makes 0 ... count - 1 the ids, all in use.
  void assign(std::size_t count);

  /// Closes the holes with the last ids. Returns the map old -> new, with `no_id` for the ids that were free.
  std::vector<unsigned> compact();

 private:
  static constexpr unsigned word_bits = 64;

  static constexpr std::uint64_t bit_of(unsigned index) { return std::uint64_t{1} << (index % word_bits); }

  void grow(std::size_t count);

  std::vector<std::uint64_t> free_;      // a bit for each id
  std::vector<std::uint64_t> has_free_;  // a bit for each word of free_
  unsigned first_group_ = 0;             // no earlier word of has_free_ has a bit set
  unsigned size_ = 0;
  unsigned free_count_ = 0;
};

}  // namespace vorn::skerra
