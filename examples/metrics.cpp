// Meshes one rectangle under each way of giving a metric, and draws the meshes into the current directory.
#include <vorn/skerra/mesher.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <new>

#include "svg.h"

namespace {

using vorn::skerra::mesher;
using job = mesher::data_type;
using settings = mesher::operating_mode_type;
using metric = vorn::symmetric_fixed<double, 2>;

constexpr double width = 6, height = 2;

/// The metric that asks for size `along` in the direction of `angle`, and for size `across` at a right angle to it.
metric sizes(double along, double across, double angle = 0) {
  const double c = std::cos(angle), s = std::sin(angle), a = 1 / (along * along), b = 1 / (across * across);
  return {a * c * c + b * s * s, (a - b) * c * s, a * s * s + b * c * c};
}

template <class T>
void append(vorn::dense2D<T>& matrix, std::initializer_list<T> column) {
  if (!matrix.resize(column.size(), matrix.cols() + 1)) throw std::bad_alloc();
  std::copy(column.begin(), column.end(), &matrix(0, matrix.cols() - 1));
}

/// A metric of zeros leaves the size to the mesher.
unsigned add_node(job& data, double x, double y, const metric& wanted = {}) {
  append(data.pos, {x, y});
  append(data.metrics, {wanted[0], wanted[1], wanted[2]});
  return data.pos.cols() - 1;
}

/// The rectangle, with so many edges on its sides. Along x they grow or shrink evenly from the left's to the right's.
job rectangle(int along, int left, int right) {
  const double ratio = 1.0 * left / right;
  const auto x = [&](int i) {
    return width * (left == right ? 1.0 * i / along : (std::pow(ratio, 1.0 * i / along) - 1) / (ratio - 1));
  };
  job data;
  for (int i = 0; i < along; ++i) add_node(data, x(i), 0);
  for (int i = 0; i < right; ++i) add_node(data, width, height * i / right);
  for (int i = along; i > 0; --i) add_node(data, x(i), height);
  for (int i = left; i > 0; --i) add_node(data, 0, height * i / left);
  const unsigned nodes = data.pos.cols();
  for (unsigned node = 0; node < nodes; ++node) append(data.connectB, {node, (node + 1) % nodes});
  return data;
}

bool mesh_and_draw(job& data, settings mode, const char* file) {
  mode.structured_flag = false;  // a rectangle would get a mapped grid
  mesher(mode).run(data);
  std::printf("%-16s %4u elements, worst quality %.2f %s\n", file, data.n_elements, data.qmin, data.message);
  return !data.error_raised() && svg::draw(data, file);
}

bool from_the_boundary() {
  job data = rectangle(42, 32, 8);
  return mesh_and_draw(data, {}, "boundary.svg");
}

/// Flat elements along the bottom, square ones everywhere else.
bool at_the_nodes() {
  job data = rectangle(30, 10, 10);
  const metric flat = sizes(0.2, 0.025);
  for (unsigned node = 1; node < 30; ++node)
    for (unsigned i = 0; i < 3; ++i) data.metrics(i, node) = flat[i];
  return mesh_and_draw(data, {}, "nodes.svg");
}

/// Large elements inside a finely divided boundary.
bool uniform() {
  job data = rectangle(84, 28, 28);
  settings mode;
  mode.uniform_metric = sizes(0.2, 0.2);
  mode.uniform_metric_blend = 0.25;
  return mesh_and_draw(data, mode, "uniform.svg");
}

/// Thin elements along a wave, from a grid of background triangles over the rectangle.
bool on_a_background() {
  constexpr unsigned columns = 60, rows = 40;
  job data = rectangle(48, 16, 16);
  for (unsigned j = 0; j <= rows; ++j)
    for (unsigned i = 0; i <= columns; ++i) {
      const double x = width * i / columns, y = height * j / rows;
      const double distance = std::hypot(y - 1 - 0.3 * std::sin(1.5 * x), std::max(0.0, std::abs(x - 3) - 2.3));
      const metric wanted = sizes(0.125, std::min(0.125, 0.03 + 0.2 * distance), std::atan(0.45 * std::cos(1.5 * x)));
      const unsigned node = add_node(data, x, y, wanted), below = node - columns - 1;
      if (i == 0 || j == 0) continue;
      append(data.background_mesh, {below - 1, below, node});
      append(data.background_mesh, {below - 1, node, node - 1});
    }
  return mesh_and_draw(data, {}, "background.svg");
}

/// On the left a node of the mesh that asks for small elements, on the right a point that keeps the nodes away.
bool at_points() {
  job data = rectangle(48, 16, 16);
  data.isolated_nodes.push_back(add_node(data, 1.5, 1, sizes(0.03, 0.03)));
  data.repulsive_points.push_back(add_node(data, 4.5, 1, sizes(0.4, 0.4)));
  settings mode;
  mode.all_quad_flag = false;
  return mesh_and_draw(data, mode, "points.svg");
}

}  // namespace

int main() { return from_the_boundary() && at_the_nodes() && uniform() && on_a_background() && at_points() ? 0 : 1; }
