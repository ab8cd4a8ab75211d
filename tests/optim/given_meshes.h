// Meshes for the optimisers to work on, and measures of what they make of them.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <set>

#include "kernel/arrays/array_routines.h"
#include "store/mesh_core.h"
#include "support/domains.h"

namespace vorn::skerra::samples {

inline support::metric_function uniform(double size) {
  return [size](support::xy) { return support::metric_of(size, size); };
}

/// Over the unit square: size `rim` on its boundary, and `factor` times that in its middle.
inline support::metric_function bulge(double rim, double factor) {
  return [=](support::xy p) {
    const double depth = std::clamp(4 * std::min({p.x, 1 - p.x, p.y, 1 - p.y}), 0.0, 1.0);
    const double size = std::lerp(rim, rim * factor, depth);
    return support::metric_of(size, size);
  };
}

inline support::job with_metrics(support::job data, const support::metric_function& field) {
  support::set_metrics(data, field);
  return data;
}

/// The same with a background mesh of that field.
inline support::job with_background(support::job data, const support::metric_function& field) {
  support::set_metrics(data, field);
  support::add_background(data, 8, field);
  return data;
}

/// A unit square that is meshed for another size inside than the one of its boundary, and is then asked for the
/// latter. A regular grid would not do: however wrong its size, any single change makes it worse.
struct misfit {
  unsigned edges;  ///< on each side
  double factor;   ///< of the size inside

  support::metric_function wanted() const { return uniform(1.0 / edges); }

  /// The settings of either mesher that generate it.
  template <class Mode>
  Mode generating(Mode mode) const {
    mode.optim_level = 0;
    mode.uniform_metric = support::metric_of(factor / edges, factor / edges);
    mode.uniform_metric_blend = 5;
    return mode;
  }
};

inline constexpr misfit too_fine{6, 0.4}, too_coarse{12, 3};

template <class Element>
support::job given_mesh(const support::loop& nodes, const std::vector<Element>& elements) {
  support::job data;
  for (const support::xy p : nodes) support::add_node(data, p);
  data.connectM = matrix_of<unsigned>(elements);
  return data;
}

/// Every quadrilateral is cut along the diagonal from its first corner.
template <class Element>
support::job cut_into_triangles(support::job data) {
  std::vector<Element> halves;
  for (const auto [a, b, c, d] : columns_of<mixed_element>(data.connectM))
    halves.insert(halves.end(), {make_triangle<Element>(a, b, c), make_triangle<Element>(a, c, d)});
  data.connectM = matrix_of<unsigned>(halves);
  return data;
}

/// Makes the middle row of a grid of `n` x `n` cells a hard line, with colour 1 below it and colour 2 above.
inline void divide_grid(support::job& grid, unsigned n) {
  for (unsigned i = 0; i < n; ++i) support::add_edge(grid, n / 2 * (n + 1) + i, n / 2 * (n + 1) + i + 1);
  std::vector<unsigned> colors(grid.connectM.cols() / 2, 1);
  colors.resize(grid.connectM.cols(), 2);
  grid.colors = vector_of(colors);
}

/// Removing nodes renumbers others, so nodes are compared by their places.
inline std::set<std::pair<double, double>> used_places(const support::job& data) {
  std::set<std::pair<double, double>> places;
  for (const unsigned node : data.connectM.as_vector())
    if (node != no_id) places.emplace(data.pos(0, node), data.pos(1, node));
  return places;
}

inline double mean_quality(const support::job& data) {
  return std::accumulate(data.shape_qualities.begin(), data.shape_qualities.end(), 0.0) / data.n_elements;
}

/// The share of the sides whose length, in the field at their middle, is within a factor of 1.5 of 1.
inline double share_of_unit_sides(const support::job& data, const support::metric_function& field) {
  double all = 0, good = 0;
  support::for_each_side(data, [&](unsigned, unsigned from, unsigned to) {
    const support::xy a = support::position(data, from), b = support::position(data, to);
    const support::tensor m = field({(a.x + b.x) / 2, (a.y + b.y) / 2});
    ++all;
    good += std::abs(std::log(metric{m[0], m[1], m[2]}.squared_length({b.x - a.x, b.y - a.y}))) < 2 * std::log(1.5);
  });
  return good / all;
}

/// The nodes ask for size `own`; the background for a fifth less on the left, and a fifth more on the right.
inline support::job under_graded_background(support::job data, double own) {
  support::set_metrics(data, uniform(own));
  support::add_background(data, 8, [own](support::xy p) { return uniform(own * (0.8 + 0.4 * p.x))(p); });
  return data;
}

/// Of the nodes that a run has moved or made, the largest relative departure from that background; 1 if there is none.
inline double departure_from_background(const support::job& given, const support::job& result, double own) {
  const auto old_places = used_places(given);
  double worst = -1;
  support::for_each_side(result, [&](unsigned, unsigned node, unsigned) {
    const auto [x, y] = support::position(result, node);
    if (!old_places.contains({x, y}))
      worst = std::max(worst, std::abs(std::sqrt(result.metrics(0, node)) * own * (0.8 + 0.4 * x) - 1));
  });
  return std::abs(worst);
}

inline double area_of_color(const support::job& data, unsigned color) {
  double twice = 0;
  support::for_each_side(data, [&](unsigned e, unsigned from, unsigned to) {
    if (data.colors[e] == color) twice += data.pos(0, from) * data.pos(1, to) - data.pos(1, from) * data.pos(0, to);
  });
  return twice / 2;
}

}  // namespace vorn::skerra::samples
