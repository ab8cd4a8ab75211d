// A 2-d tree for queries on a set of points that is built once. It is as balanced as its insertion order is random.
#pragma once

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "kernel/geometry/point.h"
#include "kernel/topology/element.h"

namespace vorn::skerra {

class kd_tree {
 public:
  void clear() { nodes_.clear(); }

  void insert(unsigned id, point p) {
    const auto added = static_cast<unsigned>(nodes_.size());
    nodes_.push_back({{p.x, p.y}, id, {no_id, no_id}});
    const std::array position{p.x, p.y};
    for (unsigned index = 0, axis = 0; index != added; axis ^= 1) {
      unsigned& child = nodes_[index].children[position[axis] >= nodes_[index].position[axis] ? 1 : 0];
      if (child == no_id) child = added;
      index = child;
    }
  }

  /// Appends the ids of the points in the closed box.
  void find_in_box(const box& query, std::vector<unsigned>& found) {
    const std::array low{query.min.x, query.min.y}, high{query.max.x, query.max.y};
    if (!nodes_.empty()) pending_.push_back({0, 0});
    while (!pending_.empty()) {
      const subtree next = pending_.back();
      pending_.pop_back();
      for (unsigned index = next.index, axis = next.axis; index != no_id; axis ^= 1) {
        const node& here = nodes_[index];
        const bool left = here.position[axis] >= low[axis], right = here.position[axis] <= high[axis];
        if (left && right) {
          const unsigned other = axis ^ 1;
          if (low[other] <= here.position[other] && here.position[other] <= high[other]) found.push_back(here.id);
          pending_.push_back({here.children[1], other});
        }
        index = here.children[left ? 0 : 1];
      }
    }
  }

  /// The id of the closest point, the smallest among equals; `no_id` in an empty tree.
  unsigned find_closest(point p) {
    const std::array position{p.x, p.y};
    std::pair closest{HUGE_VAL, no_id};
    if (!nodes_.empty()) pending_.push_back({0, 0});
    while (!pending_.empty()) {
      auto [index, axis, squared_gap] = pending_.back();
      pending_.pop_back();
      for (; index != no_id && squared_gap <= closest.first; axis ^= 1) {
        const node& here = nodes_[index];
        closest = std::min(closest, {squared_distance(p, {here.position[0], here.position[1]}), here.id});
        const double offset = position[axis] - here.position[axis];
        pending_.push_back({here.children[offset >= 0 ? 0 : 1], axis ^ 1, offset * offset});
        index = here.children[offset >= 0 ? 1 : 0];
      }
    }
    return closest.second;
  }

 private:
  struct node {
    std::array<double, 2> position;
    unsigned id;
    std::array<unsigned, 2> children;  // below, and at or above, along x at even depths and y at odd ones
  };

  struct subtree {
    unsigned index, axis;
    double squared_gap = 0;  // no point of it is closer to the one that is searched for
  };

  std::vector<node> nodes_;
  std::vector<subtree> pending_;
};

}  // namespace vorn::skerra
