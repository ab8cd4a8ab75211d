// The inputs of a data record as plain arrays: a mesher's own copy, which it may renumber and cut as it likes.
#pragma once

#include <span>
#include <vector>

#include "kernel/metric/metric.h"
#include "kernel/topology/csr_graph.h"
#include "vorn/skerra/mesher.h"

namespace vorn::skerra {

enum basic_modes : unsigned { generate_mode, regularize_mode, triangulate_mode };

inline metric metric_of(const symmetric_fixed<double, 2>& m) { return {m[0], m[1], m[2]}; }

struct job_input {
  std::vector<edge> boundary;
  std::vector<unsigned> isolated_nodes;
  std::vector<unsigned> repulsive_points;
  std::vector<triangle> background;

  static job_input of(const mesher::data_type& data);

  /// The reverse of `of`.
  void write_to(mesher::data_type& data) const;

  void renumber(std::span<const unsigned> old_to_new);
};

/// Whether all nodes that a job in this basic mode uses have finite coordinates.
bool has_finite_coordinates(const mesher::data_type& data, unsigned basic_mode);

/// The map new -> old that puts first the nodes that are not hard, then those of the boundary, whose graph is given, in
/// Cuthill-McKee order, then the isolated ones.
std::vector<unsigned> renumber_input(const csr_graph& boundary, std::span<const unsigned> isolated_nodes);

/// The mean length of the edges at each node.
class edge_length_means {
 public:
  explicit edge_length_means(std::span<const point> coords)
      : coords_(coords), sums_(coords.size()), counts_(coords.size()) {}

  void accumulate(edge e) {
    const double length = norm(coords_[e.to] - coords_[e.from]);
    for (const unsigned node : nodes_of(e)) {
      sums_[node] += length;
      ++counts_[node];
    }
  }

  /// 0 for a node on no edge.
  std::vector<double> average_by_counts() &&;

 private:
  std::span<const point> coords_;
  std::vector<double> sums_;
  std::vector<unsigned> counts_;
};

/// The size that the boundary suggests for each of its nodes.
std::vector<double> default_node_sizes(std::span<const point> coords, std::span<const edge> boundary);

/// For each node the given metric if it is valid, else that of its size if it has one, else none.
std::vector<metric> metrics_from_sizes(std::span<const double> sizes, std::span<const metric> given);

}  // namespace vorn::skerra
