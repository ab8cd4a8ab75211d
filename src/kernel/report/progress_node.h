// The progress of a run: a tree of weighted phases that sums up to one value, which never goes back.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "vorn/ref_counted.h"

namespace vorn::skerra {

using counted_base = ref_counted;

class progress_node : public counted_base {
 public:
  /// Its value runs from `start` to `start + span` in `total` steps.
  progress_node(std::size_t total, double start, double span)
      : total_(total), start_(start), span_(span), value_(start) {}

  std::size_t done = 0;

  double evaluate() {
    auto steps = static_cast<double>(std::min(done, total_));
    for (const progress_phase& part : phases_) steps += part.weight * part.node->evaluate();
    const double step = total_ == 0 ? 0 : span_ / static_cast<double>(total_);
    value_ = std::max(value_, start_ + std::min(span_, step * steps));
    return value_;
  }

  /// A sub-phase of `steps` steps which, when complete, is worth `weight` steps of this node.
  Ptr<progress_node> add_phase(double weight, std::size_t steps) {
    phases_.push_back({Ptr<progress_node>(new progress_node(steps, 0, 1)), weight});
    return phases_.back().node;
  }

  Ptr<progress_node> phase(std::size_t i) const { return phases_[i].node; }
  double weight_of_phase(std::size_t i) const { return phases_[i].weight; }

  void pop_phases(std::size_t count) {
    for (; count > 0 && !phases_.empty(); --count) phases_.pop_back();
  }

  void complete() {
    phases_.clear();
    done = total_;
    value_ = start_ + span_;
  }

 private:
  struct progress_phase {
    Ptr<progress_node> node;
    double weight;
  };

  std::size_t total_;
  double start_, span_, value_;
  std::vector<progress_phase> phases_;
};

}  // namespace vorn::skerra
