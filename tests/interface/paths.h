// One small job for each path that a run can take.
#pragma once

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "support/domains.h"

namespace vorn::skerra::support {

struct path {
  std::string name;
  job given;
  mesher::operating_mode_type mode;

  job run(const mesher::operating_mode_type& settings) const {
    job result = given;
    mesher(settings).run(result);
    return result;
  }

  friend void PrintTo(const path& p, std::ostream* out) { *out << p.name; }
};

inline std::vector<path> every_path() {
  // Its isolated node has no metric, which takes a triangle run of its own to find.
  job with_points = l_shape(0.5);
  with_points.isolated_nodes.push_back(add_node(with_points, {0.6, 0.7}));
  with_points.repulsive_points.push_back(add_node(with_points, {1.5, 0.5}));

  // The grid is poor in this field, so it has to compete with the free mesh.
  job with_background = square(4);
  add_background(with_background, 2, [](xy p) { return metric_of(0.06 + 0.05 * p.x, 0.3, 0.7); });

  return {{"QuadDominant", with_points, {.all_quad_flag = false, .edge_histogram_flag = true, .min_quad_quality = 0.6}},
          {"AllQuad", plate_with_holes(1, 0.25), {.boundary_background_flag = true}},
          {"Background", with_background, {}},
          {"Structured", square(4), {}},
          {"BySubdomain", inclusion(0.25), {.by_subdomain_flag = true}},
          {"GivenMesh", quad_grid(4, 0.2), {.basic_mode = 1, .all_quad_flag = false}},
          {"Triangulation", with_points, {.basic_mode = 2, .extract_boundary_flag = true}}};
}

inline bool same_mesh(const job& a, const job& b) {
  const auto same = [](const auto& x, const auto& y) {
    return std::equal(x.data(), x.data() + x.size(), y.data(), y.data() + y.size());
  };
  return a.error_code == b.error_code && a.n_elements == b.n_elements && same(a.pos, b.pos) &&
         same(a.metrics, b.metrics) && same(a.connectM, b.connectM) && same(a.connectB, b.connectB) &&
         same(a.neighbors, b.neighbors) && same(a.colors, b.colors) && same(a.shape_qualities, b.shape_qualities);
}

}  // namespace vorn::skerra::support
