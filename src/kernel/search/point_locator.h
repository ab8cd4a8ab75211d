// Finds the triangle that contains a point: a quadtree names a node nearby, and a walk does the rest.
#pragma once

#include <array>
#include <bit>
#include <span>
#include <vector>

#include "kernel/geometry/measures.h"
#include "kernel/random/mersenne_twister.h"
#include "kernel/search/quadtree.h"

namespace vorn::skerra {

/// The answers of `point_in_triangle` besides a local edge.
inline constexpr int inside_triangle = -1, degenerate_triangle = -2;

/// A local edge beyond which `x` lies, by more than the share `tolerance` of the height. Of two such edges it is the
/// first after `start`, in the order start + 1, start + 2, start.
inline int point_in_triangle(const std::array<point, 3>& p, point x, double tolerance, unsigned start) {
  const double area = twice_area_T3(p[0], p[1], p[2]);
  if (!(area > 0 && area <= DBL_MAX)) return degenerate_triangle;
  const point a = p[0] - x, b = p[1] - x, c = p[2] - x;
  const double limit = -area * tolerance;
  // Bit i is set if `x` is beyond local edge i.
  const unsigned beyond = (cross(b, c) > limit ? 0 : 1) | (cross(c, a) > limit ? 0 : 2) | (cross(a, b) > limit ? 0 : 4);
  if (beyond == 0) return inside_triangle;
  if ((beyond & (beyond - 1)) == 0) return std::countr_zero(beyond);  // a single one
  const unsigned first = start + 1;
  return (static_cast<int>(first) + std::countr_zero((beyond | beyond << 3) >> first)) % 3;
}

inline bool triangle_contains(const std::array<point, 3>& p, point x, double tolerance) {
  return point_in_triangle(p, x, tolerance, 0) == inside_triangle;
}

/// A view of a triangle mesh, with a tree of those of its nodes that its owner has inserted.
struct point_locator {
  const std::vector<point>& coords;
  const std::vector<triangle>& connect;
  const std::vector<triangle>& neighbors;
  const std::vector<unsigned>& ancestors;
  quadtree tree{coords};

  /// Makes the tree hold exactly these nodes.
  void rebuild(const box& bounds, std::span<const unsigned> nodes) {
    tree.set_box(bounds);
    tree.reserve(nodes.size());
    for (const unsigned node : nodes) tree.insert(node);
  }

  /// The triangle that contains `x`; `no_id` if the walk leaves the mesh or meets a flat triangle. The edges are
  /// tried from a random one, since a fixed order can go round in circles where the mesh is not Delaunay. Every step
  /// draws its start, needed or not, so that the stream does not depend on rounding.
  unsigned walk_to_point(point x, unsigned e, mersenne_twister& random) const {
    for (std::size_t steps = 0; e != no_id && steps < connect.size(); ++steps) {
      const unsigned start = random.uniform_int(2);
      const int exit = point_in_triangle(at_corners<3>(coords, connect[e]), x, negligible, start);
      if (exit == inside_triangle) return e;
      if (exit == degenerate_triangle) break;
      e = neighbors[e][static_cast<unsigned>(exit)];
    }
    return no_id;
  }

  /// Walks from `hint`, or without one from a node near `x`.
  unsigned locate(point x, unsigned hint, mersenne_twister& random) const {
    if (hint == no_id)
      if (const unsigned near = tree.find_near(x, ancestors); near != no_id) hint = ancestors[near];
    return walk_to_point(x, hint, random);
  }
};

}  // namespace vorn::skerra
