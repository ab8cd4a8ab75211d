// A 2-d tree for queries on a set of points that does not change.
#pragma once

#include <array>
#include <utility>
#include <vector>

#include "kernel/geometry/point.h"
#include "kernel/topology/element.h"

namespace vorn::skerra {

class kd_tree {
 public:
  /// Makes the tree hold the points `position(id)`, and nothing else.
  template <class Ids, class Position>
  void assign(const Ids& ids, Position position) {
    entries_.clear();
    for (const unsigned id : ids) entries_.push_back({{position(id).x, position(id).y}, id});
    nodes_.assign(1, {0, static_cast<unsigned>(entries_.size())});
    for (std::size_t k = 0; k < nodes_.size(); ++k) split(k);
  }

  /// Appends the ids of the points in the closed box.
  void find_in_box(const box& query, std::vector<unsigned>& found) const { filter_box(0, query, found); }

  /// The id of the closest point, the smallest among equals; `no_id` in an empty tree.
  unsigned find_closest(point p) const;

 private:
  struct entry {
    std::array<double, 2> position;
    unsigned id;
  };

  struct node {
    unsigned first = 0, last = 0;  // its entries
    unsigned children = 0;         // the one below the cut, followed by the other; 0 in a leaf
    unsigned axis = 0;
    double cut = 0;
  };

  using nearness = std::pair<double, unsigned>;  // a squared distance, and the id

  void split(std::size_t index);
  void filter_box(unsigned index, const box& query, std::vector<unsigned>& found) const;
  void approach(unsigned index, point p, nearness& closest) const;

  std::vector<entry> entries_;
  std::vector<node> nodes_ = std::vector<node>(1);
};

}  // namespace vorn::skerra
