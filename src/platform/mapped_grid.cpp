// Transfinite interpolation over a four-sided loop.
//
//   (0, n) <---- top ----- (m, n)
//      |                      ^
//    left                   right
//      v                      |
//   (0, 0) --- bottom ---> (m, 0)

#include <cmath>
#include <new>

#include "kernel/metric/interpolation.h"
#include "kernel/metric/reduction.h"
#include "platform/fennix2d.h"

namespace vorn::fennix2d {
namespace {

// Maps the places (i, j) of a grid of m by n cells to the nodes of the loop and to new inner
// nodes, and blends values from the loop into the inside. It keeps a view of the loop's nodes,
// which must outlive it, but none of the coordinates, so these may grow meanwhile.
class mapped_grid {
 public:
  // A loop has 2 (m + n) edges and repeats its first node, so its size is odd. With 11 nodes and a
  // side count of 2, n is 2 and m is 5 - 2 = 3. An empty loop fails the first test, before `front`
  // is called.
  static bool fits(const four_sided_loop& loop) {
    return loop.nodes.size() % 2 == 1 && loop.side_count > 0 && loop.side_count < loop.nodes.size() / 2 &&
           loop.nodes.front() == loop.nodes.back();
  }

  mapped_grid(std::span<const point> coords, const four_sided_loop& loop)
      : m(loop.nodes.size() / 2 - loop.side_count), n(loop.side_count), loop_(loop.nodes) {
    bottom_ = spacing(coords, m, [&](std::size_t i) { return on_loop(i, 0); });
    top_ = spacing(coords, m, [&](std::size_t i) { return on_loop(i, n); });
    left_ = spacing(coords, n, [&](std::size_t j) { return on_loop(0, j); });
    right_ = spacing(coords, n, [&](std::size_t j) { return on_loop(m, j); });
  }

  const std::size_t m, n;

  std::size_t inner_count() const { return (m - 1) * (n - 1); }

  /// The inner nodes are numbered row by row from `first_inner`.
  unsigned node(std::size_t i, std::size_t j, std::size_t first_inner) const {
    if (i == 0 || j == 0 || i == m || j == n) return loop_[on_loop(i, j)];
    // With m = n = 3, place (2, 2) is `first_inner` + 3, the last of four. `blend` must visit the
    // places in this same order.
    return static_cast<unsigned>(first_inner + (j - 1) * (m - 1) + i - 1);
  }

  /// Calls `take` with the blend at each inner node, of values that are given for the places of the loop.
  template <class Value, class Take>
  void blend(const std::vector<Value>& values, Take take) const {
    const auto at = [&](std::size_t i, std::size_t j) { return values[on_loop(i, j)]; };
    const auto between = [](double t, const Value& a, const Value& b) { return (1 - t) * a + t * b; };
    for (std::size_t j = 1; j < n; ++j) {
      for (std::size_t i = 1; i < m; ++i) {
        // Where the line from bottom to top meets the one from left to right, in the unit square.
        const double du = top_[i] - bottom_[i], dv = right_[j] - left_[j];
        // Solves u = bottom + v du and v = left + u dv. With bottom 0.5, top 0.7 and both left and
        // right 0.5, du is 0.2 and dv is 0, so u = 0.6 and v = 0.5.
        const double u = (bottom_[i] + left_[j] * du) / (1 - du * dv), v = (left_[j] + bottom_[i] * dv) / (1 - du * dv);
        // Each of the two blends between opposite sides already contains the corners, so their
        // bilinear part is taken off once. The weights then add up to 1, though some are negative.
        const Value twist = between(v, between(u, at(0, 0), at(m, 0)), between(u, at(0, n), at(m, n)));
        take(between(v, at(i, 0), at(i, n)) + between(u, at(0, j), at(m, j)) + -1 * twist);
      }
    }
  }

 private:
  // Holds for places on the boundary only. For m = 3 and n = 2, the corner (3, 2) is at 5, (0, 2)
  // at 8 and (0, 1) at 9.
  std::size_t on_loop(std::size_t i, std::size_t j) const { return j == 0 || i == m ? i + j : 2 * (m + n) - i - j; }

  /// The share of a side's length that lies before each of its nodes.
  template <class Place>
  std::vector<double> spacing(std::span<const point> coords, std::size_t edges, Place place) const {
    std::vector<double> run(edges + 1);
    for (std::size_t k = 0; k < edges; ++k)
      run[k + 1] = run[k] + norm(coords[loop_[place(k + 1)]] - coords[loop_[place(k)]]);
    // Edges of length 1 and 3 give the shares 0, 0.25 and 1.
    for (double& share : run) share /= run.back();
    return run;
  }

  std::span<const unsigned> loop_;
  std::vector<double> bottom_, top_, left_, right_;
};

/// A function of a symmetric matrix, through its eigenvalues.
template <class Function>
metric of_matrix(const metric& m, Function f) {
  // Sums f(value) times the outer product of each eigenvector with itself: the logarithm of
  // diag(4, 1) is diag(1.386, 0).
  const auto pairs = skerra::eigen_decomposition_2x2(m);
  if (!pairs) return {};
  const auto part = [&](unsigned i) {
    const point v = pairs->vectors[i];
    return f(pairs->values[i]) * metric{v.x * v.x, v.x * v.y, v.y * v.y};
  };
  return part(0) + part(1);
}

}  // namespace

std::optional<std::vector<mixed_element>> mesh_struct_Q4(std::vector<point>& coords, const four_sided_loop& loop) {
  if (!mapped_grid::fits(loop)) return std::nullopt;
  const mapped_grid grid(coords, loop);
  const std::size_t first = coords.size();
  // There are fewer inner nodes than cells, so this keeps every new id below `no_id`. It throws
  // before `coords` is touched.
  if (first + grid.m * grid.n >= skerra::no_id) throw std::bad_alloc();
  std::vector<mixed_element> cells;
  cells.reserve(grid.m * grid.n);
  coords.reserve(first + grid.inner_count());

  // As the weights add up to 1, blending offsets gives the same points, with less rounding where
  // the domain lies far from zero.
  const point origin = coords[loop.nodes[0]];
  std::vector<point> offsets;
  for (const unsigned node : loop.nodes) offsets.push_back(coords[node] - origin);
  grid.blend(offsets, [&](point offset) { coords.push_back(origin + offset); });

  for (std::size_t j = 0; j < grid.n; ++j) {
    for (std::size_t i = 0; i < grid.m; ++i)
      cells.push_back({grid.node(i, j, first), grid.node(i + 1, j, first), grid.node(i + 1, j + 1, first),
                       grid.node(i, j + 1, first)});
  }
  return cells;
}

std::optional<std::vector<triangle>> mesh_struct_T3(std::vector<point>& coords, const four_sided_loop& loop,
                                                    int pattern) {
  const auto cells = mesh_struct_Q4(coords, loop);
  if (!cells) return std::nullopt;
  // The cells come row by row, so this is m. The side count is not zero, or the loop would have
  // been refused.
  const std::size_t per_row = cells->size() / loop.side_count;
  std::vector<triangle> triangles;
  triangles.reserve(2 * cells->size());
  for (std::size_t k = 0; k < cells->size(); ++k) {
    const auto [a, b, c, d] = (*cells)[k];
    // Any pattern but 0 and 1 alternates like a chessboard, starting with the first diagonal in
    // cell 0.
    if (pattern == 0 || (pattern != 1 && (k / per_row + k % per_row) % 2 == 0))
      triangles.insert(triangles.end(), {{a, b, c}, {a, c, d}});
    else
      triangles.insert(triangles.end(), {{a, b, d}, {b, c, d}});
  }
  return triangles;
}

// The loop must satisfy `fits`, which is not tested here. The metrics come in the order of the
// grid's inner nodes, so `metrics` should end where `coords` ended before the grid was made.
void metrics_struct(std::span<const point> coords, const four_sided_loop& loop, std::vector<metric>& metrics) {
  // The blend has negative weights, which a metric may not survive; its logarithm does.
  const mapped_grid grid(coords, loop);
  // Needed before the logarithm, which takes positive eigenvalues, and again after the
  // exponential. Weights 1.5 and -0.5 on 1 and 4 would give -0.5 directly, but 0.5 through
  // logarithms.
  const auto valid = [](const metric& m) { return skerra::if_valid(m).value_or(metric::euclidean()); };
  std::vector<metric> logarithms;
  for (const unsigned node : loop.nodes)
    logarithms.push_back(of_matrix(valid(metrics[node]), [](double x) { return std::log(x); }));
  metrics.reserve(metrics.size() + grid.inner_count());
  grid.blend(logarithms,
             [&](const metric& m) { metrics.push_back(valid(of_matrix(m, [](double x) { return std::exp(x); }))); });
}

}  // namespace vorn::fennix2d
