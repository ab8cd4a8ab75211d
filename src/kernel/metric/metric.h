// The metric: a symmetric positive-definite 2 x 2 tensor M in which an edge e of the wanted size has e'Me = 1.
#pragma once

#include <cmath>

#include "kernel/geometry/lanes.h"

namespace vorn::skerra {

/// All zero stands for "no metric yet".
struct metric {
  double m11 = 0, m12 = 0, m22 = 0;

  static constexpr metric euclidean() { return {1, 0, 1}; }
  static constexpr metric isotropic(double size) { return {1 / (size * size), 0, 1 / (size * size)}; }

  constexpr double determinant() const { return m11 * m22 - m12 * m12; }
  constexpr metric or_euclidean() const { return m11 > 0 && determinant() > 0 ? *this : euclidean(); }
  constexpr double squared_length(point v) const {
    return m11 * (v.x * v.x) + 2 * m12 * (v.x * v.y) + m22 * (v.y * v.y);
  }

  friend constexpr bool operator==(const metric&, const metric&) = default;
  friend constexpr metric operator*(double s, const metric& m) { return {s * m.m11, s * m.m12, s * m.m22}; }
  friend constexpr metric operator+(const metric& a, const metric& b) {
    return {a.m11 + b.m11, a.m12 + b.m12, a.m22 + b.m22};
  }
};

/// Two metrics, one in each lane.
struct metric_pair {
  lanes m11, m12, m22;

  static metric_pair of(const metric& a, const metric& b) {
    return {lanes{a.m11, b.m11}, lanes{a.m12, b.m12}, lanes{a.m22, b.m22}};
  }

  lanes squared_lengths(const vector_pair& v) const {
    return m11 * (v.x * v.x) + 2 * m12 * (v.x * v.y) + m22 * (v.y * v.y);
  }
};

/// A place with its metric: a node, or a point that may become one.
struct site {
  point position;
  metric tensor;
};

/// Shapes in isotropic metrics are the Euclidean ones, and most meshes have no others.
template <class... Metrics>
bool all_isotropic(const Metrics&... m) {
  return ((std::abs(m.m12) + std::abs(m.m11 - m.m22)) + ...) == 0;
}

struct eigenvalues {
  double smaller, larger;

  bool finite() const { return std::isfinite(smaller) && std::isfinite(larger); }
};

inline eigenvalues eigenvalues_2x2(const metric& m) {
  const double gap = std::sqrt((m.m11 - m.m22) * (m.m11 - m.m22) + 4 * m.m12 * m.m12);
  double smaller = (m.m11 + m.m22 - gap) / 2;
  double larger = smaller + gap;
  // An eigenvalue that is lost in the rounding of the other still shows in the determinant.
  if (std::abs(smaller) < negligible * std::abs(larger))
    smaller = m.determinant() / larger;
  else if (std::abs(larger) < negligible * std::abs(smaller))
    larger = m.determinant() / smaller;
  return {smaller, larger};
}

/// False also for a tensor that is not finite.
inline bool is_positive_definite(const metric& m) {
  const eigenvalues values = eigenvalues_2x2(m);
  return values.smaller > 0 && values.finite();
}

constexpr bool is_zero_metric(const metric& m) { return m == metric{}; }

/// Half the sides of the box around the unit ellipse; zero if there is no such ellipse.
inline point metric_box_half_widths(const metric& m) {
  const double determinant = m.determinant();
  if (!(determinant > 0)) return {};
  return {std::sqrt(m.m22 / determinant), std::sqrt(m.m11 / determinant)};
}

}  // namespace vorn::skerra
