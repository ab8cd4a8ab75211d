// The jobs that the tests share, and the pieces to build others from.
#pragma once

#include <climits>
#include <functional>
#include <vector>

#include "vorn/skerra/mesher.h"

namespace vorn::skerra::support {

using job = mesher::data_type;
using tensor = symmetric_fixed<double, 2>;

struct xy {
  double x, y;
};
using loop = std::vector<xy>;
using metric_function = std::function<tensor(xy)>;

/// Asks for size `along` in the direction of `angle` (radians), and for size `across` at a right angle to it.
tensor metric_of(double along, double across, double angle = 0);

/// The outline through `corners`, each side divided into an even number of steps of about `size`.
loop polygon(const loop& corners, double size);
/// A counter-clockwise `polygon`.
loop rectangle(xy low, xy high, double size);
/// Counter-clockwise.
loop circle(xy centre, double radius, unsigned steps);
loop reversed(loop points);

xy position(const job& data, unsigned node);
/// Returns the new node.
unsigned add_node(job& data, xy p);
void add_edge(job& data, unsigned from, unsigned to);
/// Adds a closed contour of new nodes, and returns the first of them.
unsigned add_loop(job& data, const loop& points);
/// A job with these contours.
job bounded_by(const std::vector<loop>& contours);
/// The area on the left of the hard edges; that of the domain if they all lie on its boundary.
double enclosed_area(const job& data);

/// Calls `visit(e, from, to)` for each side of each element.
template <class Visit>
void for_each_side(const job& data, Visit visit) {
  for (unsigned e = 0; e < data.connectM.cols(); ++e) {
    const unsigned n = data.connectM.rows() == 4 && data.connectM(3, e) != UINT_MAX ? 4 : 3;
    for (unsigned i = 0; i < n; ++i) visit(e, data.connectM(i, e), data.connectM((i + 1) % n, e));
  }
}

/// Gives every node that the job has so far the metric at its place.
void set_metrics(job& data, const metric_function& field);
/// Adds a background mesh of `n` x `n` cells that reaches a little beyond the nodes so far. Only its own nodes get a
/// metric.
void add_background(job& data, unsigned n, const metric_function& field);

/// The unit square with `n` edges on each side.
job square(unsigned n);
/// The unit disc with `steps` edges around it.
job disc(unsigned steps);
/// [0, 2] x [0, 2] without its upper right quarter: area 3.
job l_shape(double size);
/// [0, `holes`] x [0, 1] with a round hole of radius 0.25 in the middle of each unit.
job plate_with_holes(unsigned holes, double size);
/// The unit square with a disc of radius 0.25 in its middle as a second subdomain.
job inclusion(double size);

/// A given mesh for basic mode 1, without hard edges: `n` x `n` quadrilaterals on the unit square, in which node
/// (i, j) is number j (n + 1) + i. Inner nodes are off by up to `shake` cells in x and y; below 0.25 none folds.
job quad_grid(unsigned n, double shake = 0);

}  // namespace vorn::skerra::support
