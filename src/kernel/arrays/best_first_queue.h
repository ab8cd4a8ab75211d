// A queue that hands out the record with the largest key first. Keys are rounded to single precision, and ties go to
// the smaller record, so the order does not depend on how a heap happens to be arranged.
#pragma once

#include <algorithm>
#include <cfloat>
#include <vector>

namespace vorn::skerra {

template <class Record>
class best_first_queue {
 public:
  struct entry {
    float key;
    Record record;
  };

  bool empty() const { return seeds_.empty() && heap_.empty(); }

  /// `key` must be a positive number.
  void push(double key, const Record& record) {
    const entry pushed{static_cast<float>(std::min(key, double{FLT_MAX})), record};
    if (!started_) return seeds_.push_back(pushed);
    heap_.push_back(pushed);
    std::push_heap(heap_.begin(), heap_.end(), comes_later);
  }

  entry pop() {
    if (!started_) std::sort(seeds_.begin(), seeds_.end(), comes_later);
    started_ = true;
    const bool from_heap = seeds_.empty() || (!heap_.empty() && comes_later(seeds_.back(), heap_.front()));
    if (from_heap) std::pop_heap(heap_.begin(), heap_.end(), comes_later);
    std::vector<entry>& source = from_heap ? heap_ : seeds_;
    const entry best = source.back();
    source.pop_back();
    return best;
  }

  /// A guess at the record that is `n` pops away; null if there is none.
  const Record* upcoming(std::size_t n) const {
    return n < seeds_.size() ? &seeds_[seeds_.size() - 1 - n].record : nullptr;
  }

 private:
  static constexpr auto comes_later = [](const entry& a, const entry& b) {
    return a.key != b.key ? a.key < b.key : b.record < a.record;
  };

  // Most records arrive before the first pop. Sorting those once is far kinder to the cache than one large heap.
  std::vector<entry> seeds_;
  std::vector<entry> heap_;
  bool started_ = false;
};

}  // namespace vorn::skerra
