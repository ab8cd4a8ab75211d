// The quad mesher. One object serves one run: `delaunay_q4(settings, data).run()`.
//
// It has the triangle mesher fill the domain and pairs the triangles. If some are left where none may be, it starts
// again at twice the size and splits every element of that mesh into quadrilaterals.
#pragma once

#include <optional>

#include "optim/optimizer_q4.h"
#include "quad/all_quad_converter.h"
#include "records/records_t3.h"
#include "store/driver_base.h"

namespace vorn::skerra {

class delaunay_q4 : public driver_base<mesh_core_q4, mesher::operating_mode_type, mesher::data_type> {
 public:
  /// Both records must have passed their checks.
  delaunay_q4(const mesher::operating_mode_type& settings, mesher::data_type& record);

  void run();

 private:
  static constexpr unsigned triangle_phase = 2, combination_phase = 3;
  static constexpr double coarse_scale = 0.25;  // of a metric, for twice the size

  // The basic modes.
  void generate();
  void regularize_given();
  void triangulate_only();

  // The phases of `generate`.
  void fill_domain();
  bool mesh_as_grid(const fennix2d::four_sided_loop& loop);
  void mesh_unstructured(std::optional<coarse_boundary> coarse);
  double mesh_score() const;
  void regularize_result();
  void relax_split_nodes(bool triangles_only, const message_handler& phase);
  void collect_degenerate_boundary_edges();

  // The runs of the triangle mesher, in triangle_runs.cpp.
  operating_mode_type_t3 embedded_settings(double progress_share) const;
  data_type_t3 mesh_triangles(const job_input& job, const operating_mode_type_t3& settings);
  void copy_triangle_results(const data_type_t3& result);
  void copy_coarse_results(const data_type_t3& result, const coarse_boundary& coarse);
  void mesh_fine_triangles();
  unsigned coarse_nodes_limit(const coarse_boundary& coarse) const;
  void mesh_coarse_triangles(const coarse_boundary& coarse);

  // From triangles to quadrilaterals and back, in combination.cpp.
  void merge_triangle_pairs(const criteria_weights& weights, const message_handler& phase);
  void combine_triangles(bool all_quad, const message_handler& phase);
  bool split_poor_quads();

  // The all-quad conversion, in coarse_mesh.cpp.
  void convert_all_quad(coarse_boundary coarse);
  void combine_coarse_triangles(const coarse_boundary& coarse, const message_handler& phase);
  double bring_back_middle_nodes(bool triangles_only, const message_handler& phase);
  void scale_metrics(double factor);

  bool wants_triangles_only() const { return mode.min_quad_quality > 1 - negligible; }
  void regularize(const optim_settings& settings, const quad_policy& policy, const message_handler& phase);

  std::optional<all_quad_converter> converter_;  // if the mesh came from the all-quad conversion
};

}  // namespace vorn::skerra
