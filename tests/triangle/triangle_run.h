// Runs of the triangle mesher alone, and the measures that its tests share.
#pragma once

#include <gmock/gmock.h>

#include <cmath>
#include <vector>

#include "support/domains.h"
#include "support/mesh_validator.h"
#include "support/samples.h"
#include "triangle/delaunay_t3.h"

namespace vorn::skerra::support {

/// The triangles as the front leaves them, without regularisation.
inline operating_mode_type_t3 raw_triangles() {
  operating_mode_type_t3 mode;
  mode.optim_level = 0;
  return mode;
}

inline operating_mode_type_t3 hard_nodes_only() {
  operating_mode_type_t3 mode;
  mode.refine_flag = false;
  return mode;
}

/// The calling test fails unless the result is a valid mesh or an orderly refusal.
inline job triangles_of(const job& given, const operating_mode_type_t3& mode = raw_triangles()) {
  data_type_t3 result;
  static_cast<job&>(result) = given;
  delaunay_t3(mode, result).run();
  EXPECT_EQ(outcome_fault(given, {}, result), "");
  return result;
}

inline unsigned add_isolated_node(job& data, xy p) {
  const unsigned node = add_node(data, p);
  data.isolated_nodes.push_back(node);
  return node;
}

inline std::vector<unsigned> listed(const dense1D<unsigned>& ids) { return {ids.begin(), ids.end()}; }

inline metric metric_at(const job& data, unsigned node) {
  return {data.metrics(0, node), data.metrics(1, node), data.metrics(2, node)};
}

/// The size that a node asks for along x and along y.
inline xy sizes_at(const job& data, unsigned node) {
  return {1 / std::sqrt(data.metrics(0, node)), 1 / std::sqrt(data.metrics(2, node))};
}

inline double distance(xy a, xy b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace vorn::skerra::support
