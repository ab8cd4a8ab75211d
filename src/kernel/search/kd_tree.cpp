/*
 * Builds a 2-d tree over one array of entries and answers box and closest-point queries on it.
 * Each node owns a contiguous range of that array; split() reorders entries within the range and
 * appends two children, which the loop in assign() reaches later. Points on a cut belong to the
 * upper child, and both queries choose sides by the same rule.
 */
#include "kernel/search/kd_tree.h"

#include <algorithm>

namespace vorn::skerra {

/// Cuts across the middle of the longer side. Which side a point falls on is a toss-up, so no loop here branches on it.
void kd_tree::split(std::size_t index) {
  constexpr unsigned leaf_capacity = 12;
  const unsigned first = nodes_[index].first, last = nodes_[index].last;
  if (last - first <= leaf_capacity) return;
  std::array low = entries_[first].position, high = low;
  for (unsigned k = first; k < last; ++k) {
    for (const unsigned axis : {0U, 1U}) {
      low[axis] = std::min(low[axis], entries_[k].position[axis]);
      high[axis] = std::max(high[axis], entries_[k].position[axis]);
    }
  }
  const unsigned axis = high[1] - low[1] > high[0] - low[0] ? 1 : 0;
  // Halving before adding keeps the sum of two huge coordinates from overflowing.
  const double cut = low[axis] / 2 + high[axis] / 2;

  // Throughout the loop, entries from first to middle lie below the cut and those from middle to k
  // do not.
  unsigned middle = first;
  for (unsigned k = first; k < last; ++k) {
    const bool below = entries_[k].position[axis] < cut;
    std::swap(entries_[k], entries_[middle]);
    middle += below ? 1 : 0;
  }
  if (middle == first || middle == last) return;  // the points coincide
  // The children's index is read before they are appended, and the node is reached by index
  // because push_back may move the array.
  nodes_[index] = {first, last, static_cast<unsigned>(nodes_.size()), axis, cut};
  nodes_.push_back({first, middle});
  nodes_.push_back({middle, last});
}

void kd_tree::filter_box(unsigned index, const box& query, std::vector<unsigned>& found) const {
  const std::array low{query.min.x, query.min.y}, high{query.max.x, query.max.y};
  while (nodes_[index].children != 0) {
    const node& here = nodes_[index];
    // With a cut at 5, a query from 3 to 5 visits both children, and one from 5 to 7 only the
    // upper.
    const unsigned lowest = low[here.axis] < here.cut ? 0 : 1, highest = high[here.axis] < here.cut ? 0 : 1;
    if (lowest < highest) filter_box(here.children, query, found);
    index = here.children + highest;
  }
  std::size_t count = found.size();
  found.resize(count + nodes_[index].last - nodes_[index].first);
  for (unsigned k = nodes_[index].first; k < nodes_[index].last; ++k) {
    const auto [x, y] = entries_[k].position;
    found[count] = entries_[k].id;
    // Every id is written, but count moves on only if the smallest margin is not negative, so a
    // rejected id is overwritten or trimmed.
    count += std::min(std::min(x - low[0], high[0] - x), std::min(y - low[1], high[1] - y)) >= 0 ? 1 : 0;
  }
  found.resize(count);
}

unsigned kd_tree::find_closest(point p) const {
  nearness closest{HUGE_VAL, no_id};
  approach(0, p, closest);
  return closest.second;
}

void kd_tree::approach(unsigned index, point p, nearness& closest) const {
  const node& here = nodes_[index];
  if (here.children == 0) {
    for (unsigned k = here.first; k < here.last; ++k) {
      const auto [x, y] = entries_[k].position;
      // Pairs compare by distance and then by id, which gives the smallest id among equals.
      closest = std::min(closest, {squared_distance(p, {x, y}), entries_[k].id});
    }
    return;
  }
  const double offset = (here.axis == 0 ? p.x : p.y) - here.cut;
  approach(here.children + (offset < 0 ? 0 : 1), p, closest);
  // Equality also crosses the cut, since a point just as close there may have a smaller id.
  if (offset * offset <= closest.first) approach(here.children + (offset < 0 ? 1 : 0), p, closest);
}

}  // namespace vorn::skerra
