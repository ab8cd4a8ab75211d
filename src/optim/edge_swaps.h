/* Swapping the edge between two triangles.
 *
 *     a              a
 *    /e\            /|\
 *  b1---b2   ->   b1e|fb2
 *    \f/            \|/
 *     c              c
 */
#pragma once

#include <array>

#include "store/mesh_core.h"

namespace vorn::skerra {

/// The two triangles that a swap would leave.
struct swapped_pair {
  std::array<triangle, 2> elements;
  std::array<double, 2> qualities;
  double quality_ratio;  ///< the worse of them over the worse of the old ones; 0 if one is flat or folded

  edge new_edge() const { return edge{elements[0][0], elements[0][2]}; }
};

/// The side must have a neighbour.
swapped_pair evaluate_swap(const mesh_core_t3& mesh, edge_ref side);

/// Both triangles keep their ids, and get their new qualities. False, with nothing changed, if one would be flat.
bool swap_shared_edge_t3(mesh_core_t3& mesh, edge_ref side);

/// Swaps edges of the live triangles, the most rewarding first, while the quality ratio exceeds `threshold`. Hard
/// edges stay. Returns the number of swaps.
unsigned swap_pass(mesh_core_t3& mesh, double threshold);

}  // namespace vorn::skerra
