// Utilities for plane meshes: areas, mapped grids, cutting quadrilaterals, carrying metrics from mesh to mesh.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "kernel/geometry/measures.h"
#include "kernel/metric/metric.h"

namespace vorn::fennix2d {

using skerra::metric;
using skerra::mixed_element;
using skerra::point;
using skerra::triangle;

/// Signed: a clockwise element counts negative.
template <class Elements>
double area(std::span<const point> coords, const Elements& elements) {
  double sum = 0;
  for (const auto& e : elements) sum += skerra::twice_area(coords, e);
  return sum / 2;
}

template <class Element>
void flip(std::vector<Element>& elements) {
  for (Element& e : elements) skerra::reverse_element(e);
}

/// The closed boundary of a four-sided domain: it starts at a corner, and repeats that node at its end.
struct four_sided_loop {
  std::span<const unsigned> nodes;
  unsigned side_count;  ///< edges on the second side, and on the fourth
};

/// A grid by transfinite interpolation, oriented like the loop. Its inner nodes are appended to `coords`. None if the
/// loop has no such four sides.
std::optional<std::vector<mixed_element>> mesh_struct_Q4(std::vector<point>& coords, const four_sided_loop& loop);

/// The same grid with each cell cut along its first diagonal (pattern 0), its second (1), or both by turns.
std::optional<std::vector<triangle>> mesh_struct_T3(std::vector<point>& coords, const four_sided_loop& loop,
                                                    int pattern);

/// Appends a valid metric for each inner node of that grid, blended from those of the loop.
void metrics_struct(std::span<const point> coords, const four_sided_loop& loop, std::vector<metric>& metrics);

/// Appends the two halves of `quad` along the diagonal with the better worse half, in the metrics of its nodes. False,
/// with nothing appended, if either diagonal would give a flat or folded one.
bool split_Q4_into_T3(std::span<const point> coords, std::span<const metric> metrics, const mixed_element& quad,
                      std::vector<triangle>& triangles);

/// Gives each listed node that lies in one of the triangles the metric interpolated there.
void interpolate_metrics(std::span<const point> coords, const std::vector<triangle>& triangles,
                         std::span<const unsigned> nodes, std::span<metric> metrics);

}  // namespace vorn::fennix2d
