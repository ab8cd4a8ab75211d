/*
 * Combines two metrics by finding a basis that diagonalises both. `generalized_eigen_2x2` finds
 * the directions, `reduce` measures each metric along them, and `metric_from_eigen` builds a
 * tensor from one chosen value per direction. Union and intersection differ only in that choice. A
 * failure at any step passes up as an empty optional.
 */
#include "kernel/metric/reduction.h"

#include <algorithm>

#include "kernel/metric/interpolation.h"

namespace vorn::skerra {
namespace {

constexpr double negligible_square = negligible * negligible;

constexpr metric outer_product(point v) { return {v.x * v.x, v.x * v.y, v.y * v.y}; }

template <class Choose>
std::optional<metric> combine(const metric& m1, const metric& m2, Choose choose) {
  const auto reduction = metric_reduction::reduce(m1, m2);
  if (!reduction) return std::nullopt;
  const std::array chosen{choose(reduction->eigenvalues1[0], reduction->eigenvalues2[0]),
                          choose(reduction->eigenvalues1[1], reduction->eigenvalues2[1])};
  // These are squared lengths, so the bound admits size ratios up to about 1e12. The negated form
  // also turns away NaN.
  if (!(std::min(chosen[0], chosen[1]) > negligible_square * std::max(chosen[0], chosen[1]))) return std::nullopt;
  return if_valid(reduction->metric_from_eigen(chosen));
}

}  // namespace

std::optional<eigen_pairs> eigen_decomposition_2x2(const metric& m) {
  const eigenvalues values = eigenvalues_2x2(m);
  if (!values.finite()) return std::nullopt;
  const double r0 = values.smaller - m.m11, r1 = values.smaller - m.m22;
  point first = r1 * r1 > r0 * r0 ? point{r1, m.m12} : point{m.m12, r0};
  const bool has_axes = squared_norm(first) > negligible_square * std::max(m.m11 * m.m11, m.m22 * m.m22);
  // In a nearly isotropic tensor both candidates vanish, and since every direction serves, the x
  // axis is used.
  first = has_axes ? first / norm(first) : point{1, 0};
  return eigen_pairs{{values.smaller, values.larger}, {first, left_normal(first)}};
}

std::optional<eigen_pairs> generalized_eigen_2x2(const metric& m1, const metric& m2) {
  const double determinant = m1.determinant();
  if (m1.m11 == 0 || !(determinant > 0)) return std::nullopt;

  // In the basis (1, 0), (shear, stretch), M1 is m11 times the identity.
  const double root = std::sqrt(determinant);
  const point second{-m1.m12 / root, m1.m11 / root};
  const metric transformed{m2.m11, m2.m11 * second.x + m2.m12 * second.y, m2.squared_length(second)};
  // Dividing by m11 leaves an ordinary symmetric problem whose eigenvalues are the ratios of M2 to
  // M1. With M1 = diag(4, 1) and M2 the identity, they are 1/4 and 1.
  auto pairs = eigen_decomposition_2x2(1 / m1.m11 * transformed);
  if (!pairs) return std::nullopt;
  for (point& p : pairs->vectors) {
    // Back to plane coordinates. The two vectors are in general no longer perpendicular, only
    // conjugate in both metrics.
    p = point{p.x, 0} + p.y * second;
    p = p / norm(p);
  }
  return pairs;
}

std::optional<metric_reduction> metric_reduction::reduce(const metric& m1, const metric& m2) {
  const auto pairs = generalized_eigen_2x2(m1, m2);
  if (!pairs) return std::nullopt;
  metric_reduction reduction{pairs->vectors, {}, {}};
  for (unsigned i = 0; i < 2; ++i) {
    const double first = m1.squared_length(pairs->vectors[i]), second = pairs->values[i] * first;
    // A ratio that is zero or negative fails here, which is how an M2 that is not positive
    // definite gets rejected.
    if (!(0 < first && first < DBL_MAX && 0 < second && second < DBL_MAX)) return std::nullopt;
    reduction.eigenvalues1[i] = first;
    reduction.eigenvalues2[i] = second;
  }
  return reduction;
}

metric metric_reduction::metric_from_eigen(const std::array<double, 2>& squared_lengths) const {
  const double area = cross(basis[0], basis[1]);
  // Each normal over `area` gives 0 on one basis vector and -1 on the other; squaring drops the
  // sign, so each basis vector gets exactly its own squared length.
  return squared_lengths[0] * outer_product(left_normal(basis[1]) / area) +
         squared_lengths[1] * outer_product(left_normal(basis[0]) / area);
}

// The smaller squared length means the larger size: diag(4, 1) and diag(1, 9) give diag(1, 1).
std::optional<metric> metric_union(const metric& m1, const metric& m2) {
  return combine(m1, m2, [](double a, double b) { return std::min(a, b); });
}

// The larger squared length keeps the finer size in each direction; the same pair gives diag(4,
// 9).
std::optional<metric> metric_intersection(const metric& m1, const metric& m2) {
  return combine(m1, m2, [](double a, double b) { return std::max(a, b); });
}

}  // namespace vorn::skerra
