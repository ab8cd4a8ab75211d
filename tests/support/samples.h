// Random points and metrics, and a regular triangulation.
#pragma once

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "kernel/metric/metric.h"
#include "kernel/topology/element.h"
#include "support/domains.h"

namespace vorn::skerra::samples {

inline metric stretched(double along, double across, double angle) {
  const support::tensor m = support::metric_of(along, across, angle);
  return {m[0], m[1], m[2]};
}

/// The largest relative difference between the squared lengths that two metrics give to any vector, within a factor
/// of 1.5. Comparing entries would overlook the long axis of a stretched metric.
inline double mismatch(const metric& a, const metric& b) {
  const metric d = b + -1 * a;
  const double trace = (a.m22 * d.m11 - 2 * a.m12 * d.m12 + a.m11 * d.m22) / a.determinant();
  return std::sqrt(std::abs(trace * trace - 2 * d.determinant() / a.determinant()));
}

class source {
 public:
  /// In [0, 1), and the same with every standard library.
  double unit() { return static_cast<double>(random_()) * 0x1p-32; }
  double between(double low, double high) { return std::lerp(low, high, unit()); }
  unsigned below(std::size_t count) { return static_cast<unsigned>(random_() % count); }
  point point_in(double low, double high) { return {between(low, high), between(low, high)}; }

  metric metric_up_to(double stretch) {
    const double size = std::exp(between(-2, 2)), ratio = std::pow(stretch, between(0, 1));
    return stretched(size, size / ratio, between(0, 7));
  }

 private:
  std::mt19937 random_;
};

/// The unit square in `n` x `n` cells of two triangles each.
struct triangle_grid {
  std::vector<point> coords;
  std::vector<triangle> connect;

  explicit triangle_grid(unsigned n, double shake = 0) {
    const support::job grid = support::quad_grid(n, shake);
    for (unsigned node = 0; node < grid.pos.cols(); ++node) coords.push_back({grid.pos(0, node), grid.pos(1, node)});
    for (unsigned e = 0; e < n * n; ++e) {
      const unsigned* cell = &grid.connectM(0, e);
      connect.push_back({cell[0], cell[1], cell[2]});
      connect.push_back({cell[0], cell[2], cell[3]});
    }
  }
};

/// A row of unit squares, each cut by its rising diagonal into the triangles 2i (below it) and 2i + 1. A way along the
/// row inside it leaves each triangle by one edge alone.
struct triangle_strip {
  std::vector<point> coords;  // the bottom row of nodes, then the top one
  std::vector<triangle> connect;

  explicit triangle_strip(unsigned cells) {
    for (const double y : {0.0, 1.0})
      for (unsigned i = 0; i <= cells; ++i) coords.push_back({static_cast<double>(i), y});
    for (unsigned i = 0; i < cells; ++i) {
      const unsigned top = cells + 1 + i;
      connect.push_back({i, i + 1, top + 1});
      connect.push_back({i, top + 1, top});
    }
  }
};

}  // namespace vorn::skerra::samples
