// Every error and warning that a run can end with: its code, its name and its detail text.
//
// Hosts match these texts, so the source word and the line number at the end of a detail are fixed parts of it.
#pragma once

#include "vorn/skerra/codes.h"

namespace vorn::skerra {

/// The triangle mesher numbers two errors in its own way; the quad mesher translates them.
enum : int { error_degenerated_element_t3 = -107, error_background_mesh_t3 = -108 };

// Holds no mark of being an error or a warning: the caller settles that by choosing raise_error or
// raise_warning, which write the code to different fields.
struct diagnostic_text {
  // Must not be 0, because the raise functions and message_handler read 0 in the data record as
  // "nothing reported yet".
  int code;
  // Both texts are string literals here, so copies of a record can share the pointers. The raise
  // functions copy the characters into the host's buffers.
  const char* message;
  const char* detail;
};

namespace diagnostic {

// Turns both arguments into text and lets the compiler join it to the literal before it:
// SKERRA_AT(delaunay_t3, 827) gives "\nFile = delaunay_t3, line = 827.\n". The number is typed by
// hand, not taken from __LINE__, so moving code about leaves the texts unchanged.
#define SKERRA_AT(source, line) "\nFile = " #source ", line = " #line ".\n"

namespace kind {

constexpr diagnostic_text data(const char* detail) { return {error_data, "DATA ERROR", detail}; }
// Shares error_data with data(), so a host can tell the two apart only by the message.
constexpr diagnostic_text non_conformal(const char* detail) { return {error_data, "NON CONFORMAL INPUT MESH", detail}; }
constexpr diagnostic_text nodes_limit(const char* detail) {
  return {error_nodes_limit, "INSUFFICIENT NODES LIMIT", detail};
}
constexpr diagnostic_text node(const char* detail) { return {error_node, "NODE ERROR", detail}; }
constexpr diagnostic_text edge(const char* detail) { return {error_edge, "EDGE ERROR", detail}; }
constexpr diagnostic_text not_closed(const char* detail) {
  return {error_boundary_not_closed, "BOUNDARY MESH IS NOT CLOSED OR NEEDS TO BE ORIENTED", detail};
}
constexpr diagnostic_text irregular(const char* detail) {
  return {error_irregular_boundary, "IRREGULAR BOUNDARY ERROR", detail};
}
// Takes the code as an argument because the meshers differ in it: the triangle mesher passes
// error_degenerated_element_t3, the quad mesher error_degenerated_element.
constexpr diagnostic_text degenerate(int code, const char* detail) { return {code, "DEGENERATED ELEMENT", detail}; }
constexpr diagnostic_text memory(const char* detail) { return {error_memory, "SYSTEM MEMORY ERROR", detail}; }
constexpr diagnostic_text internal(const char* detail) { return {error_internal, "INTERNAL ERROR", detail}; }
// The warning builders mirror node() and edge() with a warning code and message, so that one
// situation can be reported either way.
constexpr diagnostic_text node_warning(const char* detail) { return {warning_node, "NODE WARNING", detail}; }
constexpr diagnostic_text edge_warning(const char* detail) { return {warning_edge, "EDGE WARNING", detail}; }
constexpr diagnostic_text poor_shape(const char* detail) {
  return {warning_shape_quality, "SHAPE QUALITY WARNING", detail};
}

}  // namespace kind

// Has to be a macro, since literals are joined only while they are still literals and not once
// they are function parameters. It names kind without qualification, so it works only where that
// namespace is visible.
#define SKERRA_NO_MEMORY(source, line) kind::memory("Insufficient memory." SKERRA_AT(source, line))

// The entry point.
inline constexpr diagnostic_text bad_settings{error_mode, "MODE ERROR", " " SKERRA_AT(mesher_q4_aniso, 97)};
// The detail is a single blank followed by the source line. The blank is part of the text that
// hosts match.
inline constexpr auto no_given_mesh = kind::data(" " SKERRA_AT(mesher_q4_aniso, 99));
// Differs from no_given_mesh only in the line number, 102 against 99.
inline constexpr auto bad_data = kind::data(" " SKERRA_AT(mesher_q4_aniso, 102));
// Written out in full because its message is "MEMORY ERROR", while kind::memory gives "SYSTEM
// MEMORY ERROR" under the same code.
inline constexpr diagnostic_text out_of_memory{error_memory, "MEMORY ERROR", " " SKERRA_AT(mesher_q4_aniso, 135)};
inline constexpr auto unknown_exception = kind::internal(" " SKERRA_AT(mesher_q4_aniso, 139));
// The one warning that raise_warning lets replace an earlier one. message_handler::stopped() looks
// for its code, so raising it also ends the run's phases.
inline constexpr diagnostic_text interruption{warning_interruption, "INTERRUPTION RAISED", ""};

// The triangulation of the hard nodes.
inline constexpr auto coordinates_not_finite = kind::data("Illegal coordinates.delaunay_mgr, line = 451.\n");
// Typed out without SKERRA_AT because the form differs: there is no line break and no "File = "
// before the source word.
inline constexpr auto flat_enclosing_box = kind::data("Illegal coordinates.delaunay_mgr, line = 468.\n");

// Hard entities, as errors and as warnings.
inline constexpr auto node_conflict =
    kind::node("Hard node(s) in hard entity (node or edge)." SKERRA_AT(delaunay_t3, 827));
inline constexpr auto edge_conflict =
    kind::edge("Hard edge(s) intersected by another hard edge." SKERRA_AT(delaunay_t3, 829));
// Has the code and message of not_closed below. Only the line in the detail, 831 against 843,
// separates them.
inline constexpr auto not_closed_strict = kind::not_closed(SKERRA_AT(delaunay_t3, 831));
inline constexpr auto node_outside = kind::node("Hard node(s) located outside the domain." SKERRA_AT(delaunay_t3, 833));
inline constexpr auto edge_outside = kind::edge("Hard edge(s) located outside the domain." SKERRA_AT(delaunay_t3, 835));
// Repeats the words of node_conflict, but with the code and message of a warning and its own line,
// 839 instead of 827.
inline constexpr auto node_conflict_tolerated =
    kind::node_warning("Hard node(s) in hard entity (node or edge)." SKERRA_AT(delaunay_t3, 839));
inline constexpr auto edge_conflict_tolerated =
    kind::edge_warning("Hard edge(s) intersected by another hard edge." SKERRA_AT(delaunay_t3, 841));
// Still carries an error code, although it stands among the warnings.
inline constexpr auto not_closed = kind::not_closed(SKERRA_AT(delaunay_t3, 843));
// The warning that matches node_outside; its detail adds that the node was dropped.
inline constexpr auto node_discarded =
    kind::node_warning("Hard node(s) located outside the domain => node(s) discarded." SKERRA_AT(delaunay_t3, 847));
inline constexpr auto edge_discarded =
    kind::edge_warning("Hard edge(s) located outside the domain => edge(s) discarded." SKERRA_AT(delaunay_t3, 849));
// Built by hand, as no function in kind has this message.
inline constexpr diagnostic_text poorly_oriented{warning_poorly_oriented, "BOUNDARY MESH IS POORLY ORIENTED",
                                                 SKERRA_AT(delaunay_t3, 851)};

// The other phases of the triangle mesher.
inline constexpr auto no_memory_to_drop_edges = SKERRA_NO_MEMORY(delaunay_t3, 500);
// The shortage records of the phases share code, message and first sentence, so the line number is
// what tells which phase ran out.
inline constexpr auto no_memory_to_refine = SKERRA_NO_MEMORY(delaunay_t3, 601);
inline constexpr auto no_memory_to_recover = SKERRA_NO_MEMORY(delaunay_t3, 776);
// A warning, whereas too_many_hard_nodes reports the same limit as an error. Raised as such, it
// leaves error_code alone and failed() stays false.
inline constexpr diagnostic_text nodes_limit_reached{warning_nodes_limit, "NODES LIMIT WARNING",
                                                     "Nodes limit reached." SKERRA_AT(delaunay_t3, 549)};
// Uses the triangle mesher's own number, -108, which the enum above sets apart from the codes in
// codes.h.
inline constexpr diagnostic_text invalid_background{error_background_mesh_t3, "BACKGROUND MESH IS NOT VALID",
                                                    SKERRA_AT(delaunay_t3, 637)};

// The all-quad conversion.
inline constexpr diagnostic_text boundary_parity{error_boundary_parity, "BOUNDARY PARITY ERROR",
                                                 "Enforce parity on all boundaries to get an all-quad mesh "
                                                 "or set mode.all_quad_flag = false." SKERRA_AT(delaunay_q4, 255)};
inline constexpr auto folded_at_boundary =
    kind::irregular("Discretize more irregular boundaries." SKERRA_AT(delaunay_q4, 285));
// Shares code and message with folded_at_boundary. The detail has no full stop before the line
// break, and hosts match it in that form.
inline constexpr auto split_impossible =
    kind::irregular("Discretize more irregular boundaries" SKERRA_AT(delaunay_q4, 957));
// The detail carries no source word, line number or final line break, so nothing may count on
// finding them in every detail.
inline constexpr auto coarse_boundary_failed = kind::irregular("Discretize more the contours.");

/// What the two meshers report alike, each under its own source word.
struct of_driver {
  // Both are errors: the first has error_nodes_limit, the second error_data.
  diagnostic_text too_many_hard_nodes, non_conformal_mesh;
  // One pair for a mesh that was generated and one for a mesh that was given. In each pair the
  // degenerate case is an error and the poor shape a warning.
  diagnostic_text degenerate_generated, poor_generated, degenerate_given, poor_given;
  // The members for memory differ within one mesher only by line number, so each allocation needs
  // its own member to stay recognisable.
  diagnostic_text no_memory_for_nodes, no_memory_for_renumbered_nodes, no_memory_for_elements;
  diagnostic_text no_memory_for_metrics, no_memory_for_mesh_metrics;
  diagnostic_text no_memory_for_numbering, no_memory_for_graph, no_memory_for_renumbered_metrics;
  // Two outcomes of one step: a shortage gives error_memory, any other failure recorded here gives
  // error_internal. Their details hold the source line alone.
  diagnostic_text no_memory_for_grid, grid_failed;
};

// The initialisers must keep the order of the members in of_driver. A member left out would
// compile, but with code 0 and null texts, and write_texts cannot copy from a null pointer.
inline constexpr of_driver of_triangle_mesher{
    .too_many_hard_nodes = kind::nodes_limit(SKERRA_AT(delaunay_t3, 431)),
    .non_conformal_mesh = kind::non_conformal("Check input mesh." SKERRA_AT(delaunay_t3, 289)),
    .degenerate_generated = kind::degenerate(error_degenerated_element_t3, " " SKERRA_AT(delaunay_t3, 227)),
    .poor_generated = kind::poor_shape(" " SKERRA_AT(delaunay_t3, 228)),
    .degenerate_given = kind::degenerate(error_degenerated_element_t3, " " SKERRA_AT(delaunay_t3, 333)),
    .poor_given = kind::poor_shape(" " SKERRA_AT(delaunay_t3, 334)),
    .no_memory_for_nodes = SKERRA_NO_MEMORY(delaunay_t3, 441),
    .no_memory_for_renumbered_nodes = SKERRA_NO_MEMORY(delaunay_t3, 451),
    .no_memory_for_elements = SKERRA_NO_MEMORY(delaunay_t3, 461),
    .no_memory_for_metrics = SKERRA_NO_MEMORY(delaunay_t3, 476),
    .no_memory_for_mesh_metrics = SKERRA_NO_MEMORY(delaunay_t3, 530),
    .no_memory_for_numbering = SKERRA_NO_MEMORY(delaunay_t3, 979),
    .no_memory_for_graph = SKERRA_NO_MEMORY(delaunay_t3, 983),
    .no_memory_for_renumbered_metrics = SKERRA_NO_MEMORY(delaunay_t3, 1050),
    .no_memory_for_grid = kind::memory(SKERRA_AT(delaunay_t3, 703)),
    .grid_failed = kind::internal(SKERRA_AT(delaunay_t3, 704)),
};

// Matches of_triangle_mesher member for member, so code that is handed an of_driver need not know
// which mesher it serves. The source word, the lines and the code for degenerate elements differ.
inline constexpr of_driver of_quad_mesher{
    .too_many_hard_nodes = kind::nodes_limit(SKERRA_AT(delaunay_q4, 521)),
    .non_conformal_mesh = kind::non_conformal("Check input mesh." SKERRA_AT(delaunay_q4, 378)),
    .degenerate_generated = kind::degenerate(error_degenerated_element, " " SKERRA_AT(delaunay_q4, 313)),
    .poor_generated = kind::poor_shape(" " SKERRA_AT(delaunay_q4, 314)),
    .degenerate_given = kind::degenerate(error_degenerated_element, " " SKERRA_AT(delaunay_q4, 422)),
    .poor_given = kind::poor_shape(" " SKERRA_AT(delaunay_q4, 423)),
    .no_memory_for_nodes = SKERRA_NO_MEMORY(delaunay_q4, 531),
    .no_memory_for_renumbered_nodes = SKERRA_NO_MEMORY(delaunay_q4, 541),
    .no_memory_for_elements = SKERRA_NO_MEMORY(delaunay_q4, 551),
    .no_memory_for_metrics = SKERRA_NO_MEMORY(delaunay_q4, 566),
    .no_memory_for_mesh_metrics = SKERRA_NO_MEMORY(delaunay_q4, 591),
    .no_memory_for_numbering = SKERRA_NO_MEMORY(delaunay_q4, 1408),
    .no_memory_for_graph = SKERRA_NO_MEMORY(delaunay_q4, 1412),
    .no_memory_for_renumbered_metrics = SKERRA_NO_MEMORY(delaunay_q4, 1479),
    .no_memory_for_grid = kind::memory(SKERRA_AT(delaunay_q4, 698)),
    .grid_failed = kind::internal(SKERRA_AT(delaunay_q4, 699)),
};

#undef SKERRA_NO_MEMORY
#undef SKERRA_AT

}  // namespace diagnostic

/// What the display callback is told.
struct phase_text {
  // Handed to the display callback unchanged. The main phases use 0 and the remark on a structured
  // mesh uses 1.
  unsigned level;
  // Ends with its own line break, as display() adds nothing.
  const char* text;
};

namespace announcement {

inline constexpr phase_text initialization{0, "Initialization.\n"};
inline constexpr phase_text front_mesh{0, "Front mesh.\n"};
inline constexpr phase_text refine_mesh{0, "Refine mesh.\n"};
inline constexpr phase_text regularize_mesh{0, "Regularize mesh.\n"};
inline constexpr phase_text finalize_mesh{0, "Finalize mesh.\n"};
// Level 1 marks it as a detail within a phase, not a phase of its own.
inline constexpr phase_text structured_mesh{1, "(structured mesh)\n"};

}  // namespace announcement

}  // namespace vorn::skerra
