// Visit marks that are all cleared in constant time.
#pragma once

#include <algorithm>
#include <climits>
#include <vector>

namespace vorn::skerra {

class tag_array {
 public:
  /// Unmarks every id, and makes room for the ids below `count`.
  void advance(std::size_t count) {
    if (tags_.size() < count) tags_.resize(count + count / 8);
    if (current_ == UINT_MAX) {
      std::fill(tags_.begin(), tags_.end(), 0U);
      current_ = 0;
    }
    ++current_;
  }

  bool marked(unsigned id) const { return tags_[id] == current_; }
  void unmark(unsigned id) { tags_[id] = 0; }

  /// False if it was marked already.
  bool mark(unsigned id) {
    const bool fresh = !marked(id);
    tags_[id] = current_;
    return fresh;
  }

 private:
  std::vector<unsigned> tags_;
  unsigned current_ = 0;
};

}  // namespace vorn::skerra
