// The codes in which the library answers. Everywhere 0 means that all is well.
#pragma once

namespace vorn::skerra {

/// Values of `mesher::data_type::error_code`. A run that ends with one has no valid mesh.
enum run_error : int {
  error_mode = -101,                 ///< The settings fail their `check`.
  error_data = -102,                 ///< The data fail their `check`, or coordinates or given mesh are unusable.
  error_nodes_limit = -103,          ///< `nodes_limit` is below the number of hard nodes, or too near it.
  error_node = -104,                 ///< A hard node lies on another hard node or edge, or outside the domain.
  error_edge = -105,                 ///< A hard edge crosses another, or lies outside the domain.
  error_boundary_not_closed = -106,  ///< The boundary encloses nothing: it is open, or needs to be oriented.
  error_boundary_parity = -107,      ///< Quadrilaterals alone need an even number of edges on every contour.
  error_irregular_boundary = -108,   ///< The boundary is too coarse for its shape to be filled with quadrilaterals.
  error_degenerated_element = -109,  ///< An element is flat or inverted. Basic mode 1 still returns its mesh.
  error_background_mesh = -110,      ///< A triangle of the background mesh is flat or clockwise.
  error_memory = -199,               ///< Memory ran out.
  error_internal = -200,             ///< Any other failure, such as an exception from a callback.
};

/// Values of `mesher::data_type::warning_code`: what a run dropped, or where it fell short.
enum run_warning : int {
  warning_interruption = -10,     ///< `interrupt_fn` stopped the run; the mesh is unfinished or absent.
  warning_nodes_limit = -11,      ///< Refinement stopped at `nodes_limit`.
  warning_node = -12,             ///< What would be `error_node` with `strict_flag`.
  warning_edge = -13,             ///< What would be `error_edge` with `strict_flag`.
  warning_poorly_oriented = -14,  ///< The edges of the outer contour do not all run the same way.
  warning_shape_quality = -15,    ///< The worst shape quality is below 0.01.
};

/// Results of `mesher::data_type::check`, in the order of its tests.
enum data_check : int {
  data_check_pos = -1,               ///< `pos` has neither 2 nor 3 rows.
  data_check_connectB = -2,          ///< `connectB` does not have 2 rows, or names a node that `pos` lacks.
  data_check_isolated_nodes = -3,    ///< `isolated_nodes` names a node that `pos` lacks.
  data_check_repulsive_points = -4,  ///< `repulsive_points` names a node that `pos` lacks.
  data_check_connectM = -5,          ///< `connectM` does not have 4 rows, or names a node that `pos` lacks.
  data_check_background_mesh = -6,   ///< `background_mesh` does not have 3 rows, or names a node that `pos` lacks.
  data_check_metrics = -7,           ///< `metrics` does not have 3 rows, or no valid metric for a background node.
  data_check_colors = -10,           ///< `colors` does not have one entry per column of `connectM`.
};

/// Results of `mesher::operating_mode_type::check`, in the order of its tests.
enum mode_check : int {
  mode_check_blend = -15,             ///< `uniform_metric_blend` is negative.
  mode_check_shape_weight = -16,      ///< `shape_weight` is not within [0, 1].
  mode_check_quad_weight = -17,       ///< `quad_weight` is not within [0, 1].
  mode_check_min_quad_quality = -18,  ///< `min_quad_quality` is negative.
  mode_check_spacing = -19,           ///< `refinement_spacing` is not positive.
};

}  // namespace vorn::skerra
