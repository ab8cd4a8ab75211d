// The ways to fill a convex polygon of up to six nodes without a new one, and the search for the best of them.
#pragma once

#include <bitset>
#include <optional>
#include <span>

#include "scoring/acceptance.h"
#include "scoring/criteria.h"

namespace vorn::skerra {

/// The nodes around a small patch, counter-clockwise.
using polygon = static_vector<unsigned, 8>;

/// In the tables its numbers are places in the polygon.
struct pattern {
  static_vector<mixed_element, 4> elements;
  static_vector<edge, 3> inner_edges;

  /// The same pattern with the polygon's node ids.
  pattern on(std::span<const unsigned> nodes) const;
};

/// Those with a quadrilateral, for 4 to 6 sides. Pattern 0 starts with the quadrilateral (0, 1, 2, 3).
std::span<const pattern> quad_dominant_pattern_table(std::size_t sides);

/// All triangulations, for 3 to 6 sides. Pattern 0 is the fan from node 0.
std::span<const pattern> triangulation_pattern_table(std::size_t sides);

/// A set bit excludes the pattern with that index.
using pattern_mask = std::bitset<18>;

pattern_mask mask_patterns_with_triangles(std::size_t sides);

struct pattern_search {
  const mesh_core_q4& mesh;
  criteria_q4& scoring;  ///< with the elements that are to be replaced as its reference
  double quality_floor;  ///< every new element must be better
  double exponent;
  pattern_mask excluded{};
};

struct chosen_pattern {
  unsigned index;
  static_vector<mixed_element, 4> elements;
  static_vector<double, 4> qualities;
  double length;  ///< the least length term of the inner edges
  double value;   ///< the blended score times the criteria
};

std::optional<chosen_pattern> best_pattern(std::span<const pattern> table, std::span<const unsigned> nodes,
                                           const pattern_search& search);

inline std::optional<chosen_pattern> best_quad_dominant_pattern(std::span<const unsigned> nodes,
                                                                const pattern_search& search) {
  return best_pattern(quad_dominant_pattern_table(nodes.size()), nodes, search);
}

inline std::optional<chosen_pattern> best_triangulation_pattern(std::span<const unsigned> nodes,
                                                                const pattern_search& search) {
  return best_pattern(triangulation_pattern_table(nodes.size()), nodes, search);
}

}  // namespace vorn::skerra
