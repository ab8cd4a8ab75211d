// The data record: copying, clearing and checking.
#include <algorithm>
#include <array>
#include <cfloat>
#include <cstring>
#include <new>
#include <tuple>
#include <utility>

#include "platform/fennix_checks.h"
#include "vorn/skerra/mesher.h"

namespace vorn::skerra {
namespace {

// Each value must be written as a double: the array's type is deduced from the list, and an
// integer among them would not compile.
constexpr std::array shape_quality_bounds{0.0, 0.01, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0};

// Above 1 the bounds mirror those below, as reciprocals rounded for the report.
constexpr std::array edge_length_bounds{0.0,  0.1,  0.2,  0.3,  0.4, 0.5, 0.6,  0.7, 0.8,  0.9,    1.0,
                                        1.11, 1.25, 1.43, 1.67, 2.0, 2.5, 3.33, 5.0, 10.0, DBL_MAX};

template <std::size_t N>
holvi::histogram histogram_over(std::array<double, N> bounds) {
  return holvi::histogram(dense1D<double>(N, bounds.data()));
}

// The fields in groups that are copied and cleared alike.

auto job_arrays(auto& r) {
  // `std::tie` yields references, so assigning to the tuple writes into the record itself. Both
  // sides of a copy use this one list, which keeps the fields paired.
  return std::tie(r.pos, r.connectB, r.isolated_nodes, r.background_mesh, r.metrics, r.connectM, r.colors);
}

auto result_arrays(auto& r) {
  return std::tie(r.outside_edges, r.outside_nodes, r.faulty_edges, r.neighbors, r.ancestors, r.shape_qualities);
}

// `repulsive_points` stands in neither group: it is copied with the rest, but `clear` leaves it
// alone.
auto all_arrays(auto& r) { return std::tuple_cat(job_arrays(r), std::tie(r.repulsive_points), result_arrays(r)); }

// A figure that is missing here is neither copied nor reset. Each one must accept an assignment of
// 0, `box_min` and `box_max` included.
auto figures(auto& r) {
  return std::tie(r.n_elements, r.n_quads, r.n_triangles, r.n_nodes, r.n_total_nodes, r.n_hard_nodes_in,
                  r.n_hard_edges_in, r.n_hard_nodes, r.n_hard_edges, r.area, r.area_quads, r.area_triangles, r.qmin_in,
                  r.qmin, r.box_min, r.box_max, r.n_subdomains, r.orientation, r.mesh_time, r.optim_time, r.total_time,
                  r.speed, r.error_code, r.warning_code);
}

void for_each_field(auto fields, auto action) {
  std::apply([&](auto&... field) { (action(field), ...); }, fields);
}

void drop_storage(auto arrays) {
  for_each_field(arrays, [](auto& array) { array.clear_hard(); });
}

// An empty list passes, even without nodes. With 5 nodes, id 4 passes and id 5 does not.
bool all_below(const dense1D<unsigned>& nodes, std::size_t node_count) {
  return std::all_of(nodes.begin(), nodes.end(), [&](unsigned node) { return node < node_count; });
}

/// As many of the wanted columns as there are: the host is free to edit `connectM` and leave the counts behind.
dense2D<unsigned> view_of(const dense2D<unsigned>& elements, std::size_t rows, std::size_t first, std::size_t count) {
  // The start is cut back first, so that the unsigned difference below cannot wrap round. With 10
  // columns, a start of 12 becomes 10 and leaves 0 columns; a start of 6 with a count of 7 gives
  // the 4 that are left.
  first = std::min(first, elements.cols());
  return elements.sub_matrix(0, first, std::min(rows, elements.rows()), std::min(count, elements.cols() - first));
}

}  // namespace

mesher::data_type::data_type() { clear_data_out(); }

mesher::data_type::data_type(const dense2D<double>& nodes, const dense2D<unsigned>& boundary)
    : pos(nodes), connectB(boundary) {
  clear_data_out();
}

// Assigns the fields first, then has each array copy itself. A copy that reports failure becomes
// `std::bad_alloc`, so no record leaves here half copied.
mesher::data_type::data_type(const data_type& other) {
  shallow_copy(other);
  for_each_field(all_arrays(*this), [](auto& array) {
    if (!array.copy(array)) throw std::bad_alloc();
  });
}

// The full copy is made in a temporary, so if that throws, this record is unchanged.
// Self-assignment needs no test for the same reason.
const mesher::data_type& mesher::data_type::operator=(const data_type& other) {
  shallow_copy(data_type(other));
  return *this;
}

mesher::data_type::~data_type() = default;

void mesher::data_type::shallow_copy(const data_type& other) {
  // Only this can throw, so it comes before any change.
  std::tie(histogram_QS, histogram_QH) = std::pair(other.histogram_QS, other.histogram_QH);
  all_arrays(*this) = all_arrays(other);
  figures(*this) = figures(other);
  // `memmove` allows source and target to be the same buffer, as when a record is handed to
  // itself.
  std::memmove(message, other.message, sizeof message);
  std::memmove(detail, other.detail, sizeof detail);
}

void mesher::data_type::clear() {
  drop_storage(job_arrays(*this));
  clear_data_out();
}

void mesher::data_type::clear_data_out() {
  // What cannot throw comes first: a run that runs out of memory here must not show the results of the one before.
  for_each_field(figures(*this), [](auto& figure) { figure = 0; });
  std::memset(message, 0, sizeof message);
  std::memset(detail, 0, sizeof detail);
  for_each_field(result_arrays(*this), [](auto& array) { array.clear(); });
  histogram_QS.clear_hits();
  histogram_QH.clear_hits();

  drop_storage(result_arrays(*this));
  histogram_QS = histogram_over(shape_quality_bounds);
  histogram_QH = histogram_over(edge_length_bounds);
}

// The order of the tests decides which code is returned when several fields are wrong.
int mesher::data_type::check() const {
  using fennix::element_type;
  const std::size_t node_count = pos.empty() ? 0 : pos.cols();  // columns without rows are no nodes
  if (!pos.empty() && pos.rows() != 2 && pos.rows() != 3) return data_check_pos;
  if (!fennix::check_IDs(connectB, element_type::edge, node_count)) return data_check_connectB;
  if (!all_below(isolated_nodes, node_count)) return data_check_isolated_nodes;
  if (!all_below(repulsive_points, node_count)) return data_check_repulsive_points;
  if (!fennix::check_IDs(connectM, element_type::mixed, node_count)) return data_check_connectM;
  if (!fennix::check_IDs(background_mesh, element_type::triangle, node_count)) return data_check_background_mesh;
  if (!fennix::are_valid_metrics(background_mesh.as_vector(), metrics)) return data_check_metrics;
  // Colors are optional, but if there are any, there must be one for each column of `connectM`.
  if (!colors.empty() && colors.size() != connectM.cols()) return data_check_colors;
  return 0;
}

bool mesher::data_type::valid() const { return check() == 0; }

bool mesher::data_type::error_raised() const { return error_code != 0; }

bool mesher::data_type::warning_raised() const { return warning_code != 0; }

void mesher::data_type::extract(dense2D<double>& nodes, dense2D<unsigned>& elements) const {
  nodes = pos;
  elements = connectM;
}

void mesher::data_type::extract(dense2D<double>& nodes, dense2D<unsigned>& quads, dense2D<unsigned>& triangles) const {
  nodes = pos;
  // Quads fill the first `n_quads` columns and triangles follow: with 6 and 4, columns 0 to 5 and
  // 6 to 9. Both views are cut before either is assigned, so an output that is `connectM` itself
  // does not spoil the other.
  std::tie(quads, triangles) = std::pair(view_of(connectM, 4, 0, n_quads), view_of(connectM, 3, n_quads, n_triangles));
}

}  // namespace vorn::skerra
