/*
 * Brings jobs of extreme size to an extent between 1 and 2, and their results back, by powers of
 * two that leave the digits of ordinary numbers alone. The constructor measures the domain and
 * settles on either a fault or the exponent `unit_`, where 0 means that coordinates stay as they
 * are. `apply` then divides lengths by 2^`unit_` and multiplies metrics by its square, and `undo`
 * reverses this on the result. Metrics are also held within limits, even where nothing is scaled.
 */
#include "interface/working_scale.h"

#include <algorithm>
#include <cmath>

#include "kernel/arrays/array_routines.h"
#include "store/job_input.h"

namespace vorn::skerra {
namespace {

// All of these are powers of two.
constexpr int widest_ordinary_extent = 64;  // such a job is taken as it is
// Accepted exponents run from -509 to 509, so squares stay between 2^-1018 and 2^1020.
constexpr int widest_extent = 510;          // its square is a normal number
// Metrics go with the inverse square of a size, so this allows sizes from 2^-65 to 2^65 times the
// domain.
constexpr int widest_metric = 130;          // against the metric in which the whole domain has size 1
constexpr int widest_stretch = 120;         // between the two entries of a metric's diagonal

point scaled(point p, int exponent) { return {std::ldexp(p.x, exponent), std::ldexp(p.y, exponent)}; }

// A NaN fails the comparisons too. The entry `m12` is not examined.
bool has_positive_diagonal(const metric& m) { return m.m11 > 0 && m.m22 > 0 && is_finite({m.m11, m.m22}); }

/// `m` times 2^`exponent`, or as near to that as leaves the exponents of its diagonal within `least` and `most`.
metric scaled_within(const metric& m, int exponent, int least, int most) {
  if (!has_positive_diagonal(m)) return {};
  exponent = std::max(exponent, least - std::ilogb(std::min(m.m11, m.m22)));
  // Comes second, so `most` wins if both limits cannot hold. With diagonal exponents 10 and 4, a
  // wish for 200 and a `most` of 130, the shift becomes 120 and they end at 130 and 124. One shift
  // for all entries keeps the metric's shape.
  exponent = std::min(exponent, most - std::ilogb(std::max(m.m11, m.m22)));
  if (exponent == 0) return m;
  return {std::ldexp(m.m11, exponent), std::ldexp(m.m12, exponent), std::ldexp(m.m22, exponent)};
}

// Measures only nodes that the mode works on, so a stray unused point has no influence. Entries of
// `no_id` are skipped, as they index no column of `pos`.
double extent_of(const mesher::data_type& data, unsigned basic_mode) {
  box bounds;
  const auto take_in = [&](const dense1D<unsigned>& nodes) {
    for (const unsigned node : nodes)
      if (node != no_id) bounds.extend({data.pos(0, node), data.pos(1, node)});
  };
  if (basic_mode == regularize_mode) {
    take_in(data.connectM.as_vector());
  } else if (basic_mode == triangulate_mode || (basic_mode == generate_mode && !data.connectB.empty())) {
    take_in(data.connectB.as_vector());
    take_in(data.isolated_nodes);
  }
  return bounds.larger_extent();
}

}  // namespace

working_scale::working_scale(const mesher::data_type& given, unsigned basic_mode)
    : given_(given), uses_metrics_(basic_mode != triangulate_mode) {
  const double extent = extent_of(given, basic_mode);
  // Negated so that a NaN leaves here as well, like an extent of zero: no scaling and no fault.
  if (!(extent > 0)) return;
  if (!(extent < DBL_MAX)) {
    fault_ = &diagnostic::coordinates_not_finite;
  } else if (std::abs(std::ilogb(extent)) >= widest_extent) {
    fault_ = &diagnostic::flat_enclosing_box;
  } else {
    extent_ = std::ilogb(extent);
    // An extent of 1000 has exponent 9 and is left alone; one of 2^100 gives a `unit_` of 100.
    if (std::abs(extent_) > widest_ordinary_extent) unit_ = extent_;
  }
}

metric working_scale::working_metric(metric m) const {
  if (!has_positive_diagonal(m)) return {};
  // Lifts the smaller diagonal entry if it is too far below the larger. Raising it cannot make a
  // positive definite metric indefinite, so `m12` may stay.
  const double least = std::max(m.m11, m.m22) * std::ldexp(1, -widest_stretch);
  m = {std::max(m.m11, least), m.m12, std::max(m.m22, least)};
  // The exponent of the metric that gives the domain, at its working scale, a size of about 1. It
  // is 0 for a scaled job, and -18 for an unscaled extent of 2^9.
  const int whole_domain = 2 * (unit_ - extent_);
  return scaled_within(m, 2 * unit_, whole_domain - widest_metric, whole_domain + widest_metric);
}

void working_scale::apply(mesher::operating_mode_type& mode, mesher::data_type& data) const {
  if (unit_ != 0) {
    // Works on a copy and replaces the matrix, because the record may share its arrays with the
    // host's.
    std::vector<point> coords = columns_of<point>(data.pos);
    for (point& p : coords) p = scaled(p, -unit_);
    data.pos = matrix_of<double>(coords);
  }
  if (!uses_metrics_) return;
  const metric uniform = working_metric(metric_of(mode.uniform_metric));
  mode.uniform_metric = {uniform.m11, uniform.m12, uniform.m22};
  std::vector<metric> metrics = columns_of<metric>(data.metrics);
  bool changed = false;
  for (metric& m : metrics) {
    const metric working = working_metric(m);
    changed |= std::exchange(m, working) != working;
  }
  // Unchanged metrics keep the storage they share with the host.
  if (changed) data.metrics = matrix_of<double>(metrics);
}

void working_scale::undo(mesher::data_type& result) const {
  // Without elements, or in a mode that ignores metrics, the given ones go back untouched by the
  // limits.
  if (result.n_elements == 0 || !uses_metrics_) result.metrics = given_.metrics;
  if (result.n_elements == 0) result.pos = given_.pos;
  if (unit_ == 0) return;

  for (vector_fixed<double, 2>* const corner : {&result.box_min, &result.box_max})
    *corner = {std::ldexp((*corner)[0], unit_), std::ldexp((*corner)[1], unit_)};
  // Areas grow with the square of lengths, hence twice the exponent.
  for (double* const area : {&result.area, &result.area_quads, &result.area_triangles})
    *area = std::ldexp(*area, 2 * unit_);
  if (result.n_elements == 0) return;

  // A coordinate of quite another magnitude than the domain has not survived the scaling, so it is taken as given.
  std::vector<point> coords = columns_of<point>(result.pos);
  const std::vector<point> given = columns_of<point>(given_.pos);
  for (std::size_t node = 0; node < coords.size(); ++node) {
    // With a `unit_` of 100, a coordinate of 2^-1000 becomes 0 and could not be scaled back. A
    // node that still equals its scaled original therefore gets the given value; added and moved
    // nodes are scaled.
    const bool stayed =
        node < given.size() && (!is_finite(coords[node]) || coords[node] == scaled(given[node], -unit_));
    coords[node] = stayed ? given[node] : scaled(coords[node], unit_);
  }
  result.pos = matrix_of<double>(coords);
  if (!uses_metrics_) return;
  std::vector<metric> metrics = columns_of<metric>(result.metrics);
  // The limits, -1021 and 1023, keep the diagonal within normal finite doubles.
  for (metric& m : metrics) m = scaled_within(m, -2 * unit_, DBL_MIN_EXP, DBL_MAX_EXP - 1);
  result.metrics = matrix_of<double>(metrics);
}

}  // namespace vorn::skerra
