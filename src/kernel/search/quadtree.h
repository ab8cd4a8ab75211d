// A point quadtree over node ids. Positions become 31-bit integers per axis, so a descent is a run of bit tests.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "kernel/geometry/point.h"
#include "kernel/topology/element.h"

namespace vorn::skerra {

class quadtree {
 public:
  /// An empty tree over the unit square. It reads the positions of its nodes from `coords`, which must outlive it.
  explicit quadtree(const std::vector<point>& coords) : coords_(coords) { reset(); }

  std::size_t count() const { return count_; }
  point position(unsigned node) const { return coords_[node]; }

  /// Empties the tree and gives its memory back; the box stays.
  void reset();

  /// Empties the tree too. Nothing can be stored in a box without area.
  void set_box(const box& bounds);

  void reserve(std::size_t points);

  /// False for a node outside the box, and for the fourth in one integer cell.
  bool insert(unsigned node);

  /// False if the node is not where its position says.
  bool remove(unsigned node);

  /// A node near `p`, not always the nearest, whose entry in `filter` is not `no_id`; `no_id` if there is none.
  unsigned find_near(point p, std::span<const unsigned> filter) const;

  /// Appends the nodes in the half-open box [min, max).
  void find_in_box(const box& query, std::vector<unsigned>& found) const;

 private:
  static constexpr unsigned root_level = 31;
  static constexpr double integer_range = 1U << root_level;
  static constexpr unsigned leaf_capacity = 3;

  /// A leaf is its count followed by its nodes, ascending. An inner cell is the index of the first of its four
  /// consecutive children, which is too large for a count because the root and three unused cells come first.
  struct cell {
    unsigned head = 0;
    std::array<unsigned, leaf_capacity> nodes{};

    bool is_leaf() const { return head <= leaf_capacity; }
    bool is_empty() const { return head == 0; }
    std::span<const unsigned> stored() const { return {nodes.data(), head}; }
    void add_to_leaf(unsigned node);
  };

  struct address {
    std::uint32_t x, y;
    bool inside = true;

    /// The child that holds it, of a cell at `level`.
    unsigned child(unsigned level) const { return 2 * (y >> (level - 1) & 1) + (x >> (level - 1) & 1); }
  };

  struct place {
    unsigned index = 0, parent = 0, level = root_level;
  };

  struct box_query;

  address cell_of(point p) const;
  place descend(address where, place from) const;
  void split_leaf(place leaf);
  unsigned find_in_cell(unsigned index, point p, std::span<const unsigned> filter) const;
  void filter_box(unsigned index, unsigned level, address corner, const box_query& query) const;

  const std::vector<point>& coords_;
  point origin_, scale_{integer_range / (1 + negligible), integer_range / (1 + negligible)};
  std::vector<cell> cells_;
  std::vector<unsigned> free_children_;
  std::size_t count_ = 0;
};

}  // namespace vorn::skerra
