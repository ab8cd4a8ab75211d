// The simultaneous reduction of two metrics, and the metrics that it lets one build from both.
#pragma once

#include <array>
#include <optional>

#include "kernel/metric/metric.h"

namespace vorn::skerra {

/// Two eigenvalues, ascending, each with its eigenvector of unit length.
struct eigen_pairs {
  std::array<double, 2> values;
  std::array<point, 2> vectors;
};

/// None if the eigenvalues are not finite.
std::optional<eigen_pairs> eigen_decomposition_2x2(const metric& m);

/// The solutions of M2 p = mu M1 p; none unless M1 is definite.
std::optional<eigen_pairs> generalized_eigen_2x2(const metric& m1, const metric& m2);

/// Two directions that diagonalise two metrics at once, and the squared lengths that either metric gives them.
struct metric_reduction {
  std::array<point, 2> basis;
  std::array<double, 2> eigenvalues1, eigenvalues2;

  /// None unless both are metrics.
  static std::optional<metric_reduction> reduce(const metric& m1, const metric& m2);

  /// The metric that gives the two directions these squared lengths.
  metric metric_from_eigen(const std::array<double, 2>& squared_lengths) const;
};

/// The larger size in each common direction.
std::optional<metric> metric_union(const metric& m1, const metric& m2);

/// The smaller size in each common direction.
std::optional<metric> metric_intersection(const metric& m1, const metric& m2);

}  // namespace vorn::skerra
