// The triangle mesher. One object serves one run: `delaunay_t3(settings, data).run()`.
#pragma once

#include "delaunay/delaunay_mgr.h"
#include "records/records_t3.h"
#include "store/driver_base.h"

namespace vorn::skerra {

class delaunay_t3 : public driver_base<delaunay_mgr, operating_mode_type_t3, data_type_t3> {
 public:
  /// The record must have passed its check.
  delaunay_t3(const operating_mode_type_t3& settings, data_type_t3& record);

  /// If set, this store receives the mesh, which spares it the way through the record.
  mesh_core_q4* heir = nullptr;

  void run();

 private:
  static constexpr unsigned triangulation_phase = 1, recovery_phase = 2, refinement_phase = 3;

  // The basic modes.
  void generate();
  void regularize_given();
  void triangulate_only();

  // The phases of `generate`.
  bool try_structured();
  void mesh_front();
  void settle_metrics();
  void refine_interior();
  void regularize_result();
  void finalize();

  void triangulate_hard_nodes(delaunay_mgr::enclosure how);
  void report_hard_entities();
  void drop_outside_boundary_edges();
  std::size_t reserve_for_refinement();
  void swap_edges();
  void swap_edges_at_listed_nodes();
  void regularize();

  // Metrics, in metric_completion.cpp.
  bool background_mesh_valid() const;
  void install_background_mesh();
  void background_from_current();
  void complete_metrics();
  void interpolate_missing_metrics(mersenne_twister& random, std::vector<unsigned> missing);
};

}  // namespace vorn::skerra
