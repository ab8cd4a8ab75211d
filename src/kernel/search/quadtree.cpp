/*
 * Keeps mesh nodes in a quadtree over integer addresses, so that descending means picking a
 * quadrant at each level. Points are scaled into the box given to set_box(), which must therefore
 * come before any insertion. Full leaves split into blocks of four cells; removal merges empty
 * blocks and keeps them for reuse. The queries share cell_of() with insertion, so they reach the
 * cells where points were stored.
 */
#include "kernel/search/quadtree.h"

#include <algorithm>
#include <bit>

namespace vorn::skerra {

// What stays the same throughout one recursive box search. It refers to the caller's list and
// lives only as long as the call.
struct quadtree::box_query {
  box bounds;
  address low, high;
  std::vector<unsigned>& found;
};

// Inserts in ascending order of id: 4 added to 2, 5, 9 shifts 9 and 5 and gives 2, 4, 5, 9. The
// leaf must have room.
void quadtree::cell::add_to_leaf(unsigned node) {
  unsigned i = head++;
  for (; i > 0 && nodes[i - 1] > node; --i) nodes[i] = nodes[i - 1];
  nodes[i] = node;
}

void quadtree::reset() {
  // A cell's head is a count in a leaf and the index of its first child otherwise. Starting with
  // leaf_capacity + 1 cells makes every child index larger than any count.
  cells_ = std::vector<cell>(leaf_capacity + 1);
  free_children_.clear();
  count_ = 0;
}

void quadtree::set_box(const box& bounds) {
  reset();
  // The slight stretch brings points on the upper sides of the box below integer_range, so they
  // count as inside.
  const point extent = (1 + negligible) * (bounds.max - bounds.min);
  origin_ = bounds.min;
  scale_ = {integer_range / extent.x, integer_range / extent.y};
}

// Only sets memory aside: 300 points make room for 400 more cells.
void quadtree::reserve(std::size_t points) { cells_.reserve(cells_.size() + points + points / 3); }

/// A point outside the box gets the nearest cell on its border.
quadtree::address quadtree::cell_of(point p) const {
  bool inside = true;
  const auto to_integer = [&](double v) {
    // The range is tested before the cast, which is undefined for values that do not fit. NaN
    // fails the test too and counts as outside.
    if (v >= 0 && v < integer_range) return static_cast<std::uint32_t>(v);
    inside = false;
    return v > 0 ? std::uint32_t{INT32_MAX} : 0;
  };
  const std::uint32_t x = to_integer((p.x - origin_.x) * scale_.x), y = to_integer((p.y - origin_.y) * scale_.y);
  return {x, y, inside};
}

// Can resume from a cell part of the way down, as insert() does after a split. The level drops by
// one with each step.
quadtree::place quadtree::descend(address where, place from) const {
  while (!cells_[from.index].is_leaf())
    from = {cells_[from.index].head + where.child(from.level), from.index, from.level - 1};
  return from;
}

void quadtree::split_leaf(place leaf) {
  auto children = static_cast<unsigned>(cells_.size());
  if (free_children_.empty()) {
    cells_.resize(cells_.size() + 4);
  } else {
    // A reused block needs no clearing, because remove() hands back only blocks whose four cells
    // are empty.
    children = free_children_.back();
    free_children_.pop_back();
  }
  for (const unsigned node : cells_[leaf.index].stored())
    cells_[children + cell_of(coords_[node]).child(leaf.level)].add_to_leaf(node);
  // Comes last, since stored() still needs the old head as the count of nodes.
  cells_[leaf.index].head = children;
}

bool quadtree::insert(unsigned node) {
  const address where = cell_of(coords_[node]);
  if (!where.inside) return false;
  place leaf = descend(where, {});
  // One split may send every node to the same child, so this repeats until there is room. At level
  // 0 the addresses are all equal and the node is refused.
  for (; cells_[leaf.index].head == leaf_capacity; leaf = descend(where, leaf)) {
    if (leaf.level == 0) return false;
    split_leaf(leaf);
  }
  cells_[leaf.index].add_to_leaf(node);
  ++count_;
  return true;
}

// Finds the leaf from the node's coordinates, so these must not have changed since it was
// inserted.
bool quadtree::remove(unsigned node) {
  const address where = cell_of(coords_[node]);
  place leaf = descend(where, {});
  cell& holder = cells_[leaf.index];
  const auto last = holder.nodes.begin() + holder.head;
  if (std::remove(holder.nodes.begin(), last, node) == last) return false;
  --holder.head;
  --count_;

  // Merging can climb several levels. Each round descends again from the root, because a place
  // knows its parent but not the cell above that.
  for (; leaf.index != 0; leaf = descend(where, {})) {
    const unsigned children = cells_[leaf.parent].head;
    if (!std::ranges::all_of(std::span(cells_).subspan(children, 4), &cell::is_empty)) break;
    free_children_.push_back(children);
    cells_[leaf.parent] = {};
  }
  return true;
}

// Widens the search from the leaf to its parent and then the whole tree, so the result is near but
// not necessarily the closest.
unsigned quadtree::find_near(point p, std::span<const unsigned> filter) const {
  const place leaf = descend(cell_of(p), {});
  for (const unsigned index : {leaf.index, leaf.parent, 0U})
    if (const unsigned node = find_in_cell(index, p, filter); node != no_id) return node;
  return no_id;
}

/// The closest node of the first leaf that has any.
unsigned quadtree::find_in_cell(unsigned index, point p, std::span<const unsigned> filter) const {
  const cell& here = cells_[index];
  unsigned closest = no_id;
  if (!here.is_leaf()) {
    for (unsigned k = 0; k < 4 && closest == no_id; ++k) closest = find_in_cell(here.head + k, p, filter);
    return closest;
  }
  double least = 0;
  for (const unsigned node : here.stored()) {
    // The filter hides nodes whose entry is no_id and those beyond its end.
    if (node >= filter.size() || filter[node] == no_id) continue;
    const double distance = squared_distance(p, coords_[node]);
    // Being strict, this keeps the smallest id among equals, as the leaf is in ascending order.
    if (closest == no_id || distance < least) {
      closest = node;
      least = distance;
    }
  }
  return closest;
}

void quadtree::find_in_box(const box& query, std::vector<unsigned>& found) const {
  const address low = cell_of(query.min), high = cell_of(query.max);
  // The number of low bits in which the corners differ. For x from 4 to 6 and equal y, the
  // difference is 2 and the level 2: one cell, 4 to 7, holds the query.
  const auto common_level = static_cast<unsigned>(std::bit_width((low.x ^ high.x) | (low.y ^ high.y)));
  unsigned index = 0, level = root_level;
  while (level > common_level && !cells_[index].is_leaf()) index = cells_[index].head + low.child(level--);
  // The shifts clear the low bits of the address, which gives the cell's corner: at level 2, 6
  // becomes 4.
  filter_box(index, level, {low.x >> level << level, low.y >> level << level}, {query, low, high, found});
}

/// `corner` is the lowest address of the cell, which overlaps the query.
void quadtree::filter_box(unsigned index, unsigned level, address corner, const box_query& query) const {
  const cell& here = cells_[index];
  if (here.is_leaf()) {
    const box& bounds = query.bounds;
    for (const unsigned node : here.stored()) {
      const point p = coords_[node];
      // Half-open, unlike the search in kd_tree: a point on the upper sides is left out.
      if (bounds.min.x <= p.x && p.x < bounds.max.x && bounds.min.y <= p.y && p.y < bounds.max.y)
        query.found.push_back(node);
    }
    return;
  }
  // The level is at least 1 here, since insert() never splits a cell at level 0. At level 2 with
  // its corner at 4, the middle is 6.
  const std::uint32_t half = std::uint32_t{1} << (level - 1), middle_x = corner.x + half, middle_y = corner.y + half;
  const bool left = query.low.x < middle_x, right = query.high.x >= middle_x;
  if (query.low.y < middle_y) {
    if (left) filter_box(here.head, level - 1, corner, query);
    if (right) filter_box(here.head + 1, level - 1, {middle_x, corner.y}, query);
  }
  if (query.high.y >= middle_y) {
    if (left) filter_box(here.head + 2, level - 1, {corner.x, middle_y}, query);
    if (right) filter_box(here.head + 3, level - 1, {middle_x, middle_y}, query);
  }
}

}  // namespace vorn::skerra
