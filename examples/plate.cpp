// Meshes a plate with three holes: small square elements around the holes, stretched ones away from them.
// Writes the job to plate.dat and a drawing to plate.svg, in the current directory.
#include <vorn/skerra/mesher.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "svg.h"

namespace {

using vorn::skerra::mesher;
using metric = vorn::symmetric_fixed<double, 2>;

/// The metric that asks for edges `dx` long along x and `dy` long along y.
constexpr metric sizes(double dx, double dy) { return {1 / (dx * dx), 0, 1 / (dy * dy)}; }

constexpr double width = 12, height = 6;
constexpr int edges_along = 40, edges_across = 40;
constexpr metric stretched = sizes(width / edges_along, height / edges_across);

struct point {
  double x, y;
};

/// Appends a closed contour, which has the domain on its left, with the metric `wanted` at its nodes.
/// A mesh of quadrilaterals alone needs an even number of them.
bool add_contour(mesher::data_type& data, const std::vector<point>& contour, const metric& wanted) {
  const unsigned first = data.pos.cols(), end = first + contour.size();
  if (!data.pos.resize(2, end) || !data.metrics.resize(3, end) || !data.connectB.resize(2, end)) return false;
  for (unsigned node = first; node < end; ++node) {
    data.pos(0, node) = contour[node - first].x;
    data.pos(1, node) = contour[node - first].y;
    for (unsigned i = 0; i < 3; ++i) data.metrics(i, node) = wanted[i];
    data.connectB(0, node) = node;
    data.connectB(1, node) = node + 1 < end ? node + 1 : first;
  }
  return true;
}

bool add_outline(mesher::data_type& data) {
  std::vector<point> contour;
  for (int i = 0; i < edges_along; ++i) contour.push_back({width * i / edges_along, 0});
  for (int i = 0; i < edges_across; ++i) contour.push_back({width, height * i / edges_across});
  for (int i = edges_along; i > 0; --i) contour.push_back({width * i / edges_along, height});
  for (int i = edges_across; i > 0; --i) contour.push_back({0, height * i / edges_across});
  return add_contour(data, contour, stretched);
}

bool add_hole(mesher::data_type& data, point centre, double radius, int edges) {
  const double step = 2 * std::acos(-1.0) / edges;
  std::vector<point> contour(edges);
  for (int i = 0; i < edges; ++i)  // clockwise
    contour[i] = {centre.x + radius * std::cos(i * step), centre.y - radius * std::sin(i * step)};
  return add_contour(data, contour, sizes(radius * step, radius * step));
}

void print(void*, unsigned, const char* text) { std::fputs(text, stdout); }

bool note_progress(void* user_pointer, double progress) {
  *static_cast<double*>(user_pointer) = progress;
  return false;  // true would stop the run
}

void print_phase(void* user_pointer, unsigned, const char* text) {
  std::printf("%3.0f %%  %s", 100 * *static_cast<double*>(user_pointer), text);
}

int fail(const char* reason) {
  std::fprintf(stderr, "plate: %s\n", reason);
  return 1;
}

}  // namespace

int main() {
  mesher::data_type data;
  if (!add_outline(data) || !add_hole(data, {3, 3}, 1.2, 72) || !add_hole(data, {7.5, 4}, 0.7, 48) ||
      !add_hole(data, {9.5, 1.8}, 0.5, 36))
    return fail("out of memory");

  double progress = 0;
  mesher::operating_mode_type mode;
  mode.uniform_metric = stretched;
  mode.uniform_metric_blend = 0.1;  // leave the sizes of the holes slowly
  mode.shape_weight = 0.8;
  mode.optim_level = 8;
  mode.edge_histogram_flag = true;
  mode.display_fn = print_phase;
  mode.interrupt_fn = note_progress;
  mode.user_pointer = &progress;

  mesher(mode).run(data);
  data.print_info(print);
  if (data.error_raised()) return fail(data.message);

  if (!data.save("plate.dat", 17)) return fail("cannot write plate.dat");
  if (!svg::draw(data, "plate.svg")) return fail("cannot write plate.svg");
}
