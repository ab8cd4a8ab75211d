/*
 * Builds the jobs that the tests mesh. Outlines are made as plain lists of points, then added to a
 * job as nodes and directed edges that keep the domain on their left; metrics come from a function
 * of the position. Metrics are stored per node, so they are set after the nodes have been added.
 */
#include "support/domains.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <initializer_list>
#include <new>
#include <numbers>
#include <random>

namespace vorn::skerra::support {
namespace {

template <class T>
void append(dense2D<T>& matrix, std::initializer_list<T> column) {
  const std::size_t j = matrix.cols();
  // Room is reserved in powers of two, such as 8 columns for the fifth, so that adding columns one
  // by one does not reallocate each time. The number of rows is that of the column.
  if (!matrix.reserve(column.size(), std::bit_ceil(j + 1)) || !matrix.resize(column.size(), j + 1))
    throw std::bad_alloc();
  std::ranges::copy(column, &matrix(0, j));
}

void set_metrics_from(unsigned first, job& data, const metric_function& field) {
  if (!data.metrics.resize(3, data.pos.cols(), 0)) throw std::bad_alloc();
  // Nodes before `first` are passed over, so a background mesh can get metrics without changing
  // those of the domain.
  for (unsigned node = first; node < data.pos.cols(); ++node) {
    const tensor m = field(position(data, node));
    for (unsigned i = 0; i < 3; ++i) data.metrics(i, node) = m[i];
  }
}

unsigned even_steps(double length, double size) {
  return 2 * static_cast<unsigned>(std::max(1L, std::lround(length / size / 2)));
}

loop small_circle(xy centre, double size) {
  constexpr double radius = 0.25;
  // The circumference is about 1.57, so size 0.5 would give four steps; six is the least, to keep
  // it round.
  return circle(centre, radius, std::max(6u, even_steps(2 * std::numbers::pi * radius, size)));
}

}  // namespace

tensor metric_of(double along, double across, double angle) {
  // The eigenvalues are 1 / size^2, so that a step of the wanted size has length 1 in the metric.
  // Sizes 0.5 and 1 at angle 0 give {4, 0, 1}.
  const double c = std::cos(angle), s = std::sin(angle), a = 1 / (along * along), b = 1 / (across * across);
  return {b + (a - b) * c * c, (a - b) * c * s, b + (a - b) * s * s};
}

loop polygon(const loop& corners, double size) {
  loop points;
  for (std::size_t i = 0; i < corners.size(); ++i) {
    const xy a = corners[i], b = corners[(i + 1) % corners.size()];
    const unsigned steps = even_steps(std::hypot(b.x - a.x, b.y - a.y), size);
    // Stops short of the end corner, which the next side adds as its first point, so no point is
    // repeated.
    for (unsigned k = 0; k < steps; ++k)
      points.push_back({a.x + (b.x - a.x) * k / steps, a.y + (b.y - a.y) * k / steps});
  }
  return points;
}

loop rectangle(xy low, xy high, double size) { return polygon({low, {high.x, low.y}, high, {low.x, high.y}}, size); }

loop circle(xy centre, double radius, unsigned steps) {
  loop points;
  for (unsigned k = 0; k < steps; ++k) {
    const double angle = 2 * std::numbers::pi * k / steps;
    points.push_back({centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)});
  }
  return points;
}

loop reversed(loop points) {
  std::ranges::reverse(points);
  return points;
}

xy position(const job& data, unsigned node) { return {data.pos(0, node), data.pos(1, node)}; }

unsigned add_node(job& data, xy p) {
  append(data.pos, {p.x, p.y});
  return static_cast<unsigned>(data.pos.cols() - 1);
}

void add_edge(job& data, unsigned from, unsigned to) { append(data.connectB, {from, to}); }

unsigned add_loop(job& data, const loop& points) {
  const auto first = static_cast<unsigned>(data.pos.cols()), n = static_cast<unsigned>(points.size());
  // An edge names its end before that node is added; the last one wraps around to `first`.
  for (unsigned k = 0; k < n; ++k) add_edge(data, add_node(data, points[k]), first + (k + 1) % n);
  return first;
}

job bounded_by(const std::vector<loop>& contours) {
  job data;
  for (const loop& contour : contours) add_loop(data, contour);
  return data;
}

double enclosed_area(const job& data) {
  double twice = 0;
  for (std::size_t j = 0; j < data.connectB.cols(); ++j) {
    const xy a = position(data, data.connectB(0, j)), b = position(data, data.connectB(1, j));
    // The trapezoid between an edge and a horizontal line, doubled: positive on the way left and
    // negative on the way right, so clockwise holes subtract. Heights are taken from the first
    // node, which changes nothing for closed contours but loses fewer digits far from the origin.
    twice += (a.x - b.x) * ((a.y - data.pos(1, 0)) + (b.y - data.pos(1, 0)));
  }
  return twice / 2;
}

void set_metrics(job& data, const metric_function& field) { set_metrics_from(0, data, field); }

void add_background(job& data, unsigned n, const metric_function& field) {
  const auto first = static_cast<unsigned>(data.pos.cols());
  // Starts from node 0, so the job must already have a node.
  xy low = position(data, 0), high = low;
  for (unsigned node = 1; node < first; ++node) {
    const xy p = position(data, node);
    low = {std::min(low.x, p.x), std::min(low.y, p.y)};
    high = {std::max(high.x, p.x), std::max(high.y, p.y)};
  }
  // Runs from -0.01 to 1.01, one hundredth of the box beyond it on either side: for n = 2 the
  // places are -0.01, 0.5 and 1.01.
  const auto at = [n](double from, double to, unsigned i) { return std::lerp(from, to, 1.02 * i / n - 0.01); };
  for (unsigned j = 0; j <= n; ++j)
    for (unsigned i = 0; i <= n; ++i) {
      const unsigned node = add_node(data, {at(low.x, high.x, i), at(low.y, high.y, j)});
      if (i == 0 || j == 0) continue;
      append(data.background_mesh, {node - n - 2, node - n - 1, node});
      append(data.background_mesh, {node - n - 2, node, node - 1});
    }
  // Last, because the metrics are sized by the number of nodes, which the loop above has raised.
  set_metrics_from(first, data, field);
}

// Fills the four sides side by side, each from its corner up to the next. Unlike rectangle, it
// also allows an odd `n`.
job square(unsigned n) {
  loop points(4 * n);
  for (unsigned k = 0; k < n; ++k) {
    const double up = 1.0 * k / n, down = 1.0 * (n - k) / n;
    points[k] = {up, 0};
    points[n + k] = {1, up};
    points[2 * n + k] = {down, 1};
    points[3 * n + k] = {0, down};
  }
  return bounded_by({points});
}

job disc(unsigned steps) { return bounded_by({circle({0, 0}, 1, steps)}); }

job l_shape(double size) { return bounded_by({polygon({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, size)}); }

job plate_with_holes(unsigned holes, double size) {
  job data = bounded_by({rectangle({0, 0}, {1.0 * holes, 1}, size)});
  // Reversed to run clockwise, so that the plate lies on the left of the hole's edges too.
  for (unsigned k = 0; k < holes; ++k) add_loop(data, reversed(small_circle({k + 0.5, 0.5}, size)));
  return data;
}

// The circle stays counter-clockwise, so enclosed_area would count the disc a second time.
job inclusion(double size) { return bounded_by({rectangle({0, 0}, {1, 1}, size), small_circle({0.5, 0.5}, size)}); }

job quad_grid(unsigned n, double shake) {
  job data;
  std::mt19937 random(n);  // used raw: the distributions differ between standard libraries
  for (unsigned j = 0; j <= n; ++j)
    for (unsigned i = 0; i <= n; ++i) {
      // Zero for i or j equal to 0 or n, so the outline stays an exact square.
      const double reach = i % n != 0 && j % n != 0 ? shake : 0;
      // Maps the 32 random bits to [-1, 1), in units of a cell, as the division by n comes
      // afterwards.
      const auto offset = [&] { return reach * (static_cast<double>(random()) * 0x1p-31 - 1); };
      // Braces evaluate from left to right, so x takes its random number before y with any
      // compiler.
      const unsigned node = add_node(data, {(i + offset()) / n, (j + offset()) / n});
      if (i != 0 && j != 0) append(data.connectM, {node - n - 2, node - n - 1, node, node - 1});
    }
  return data;
}

}  // namespace vorn::skerra::support
