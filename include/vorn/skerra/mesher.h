// Skerra meshes plane domains with quadrilaterals whose size and stretching follow a metric field.
//
//   vorn::skerra::mesher::data_type data(pos, connectB);  // nodes, and the boundary edges between them
//   vorn::skerra::mesher().run(data);
//   if (!data.error_raised()) use(data.pos, data.connectM);
//
// Nodes and elements are named by their column, from 0; `UINT_MAX` means "none". A metric is a symmetric
// positive-definite tensor M, given as (m11, m12, m22), in which an edge e of the wanted size has e'Me = 1: the metric
// (1/h^2, 0, 1/h^2) asks for size h in every direction. Hard nodes and edges are those that the mesh must keep.
#pragma once

#include <climits>

#include "vorn/dense1D.h"
#include "vorn/dense2D.h"
#include "vorn/export.h"
#include "vorn/holvi/histogram.h"
#include "vorn/skerra/codes.h"
#include "vorn/symmetric_fixed.h"
#include "vorn/vector_fixed.h"

namespace vorn::skerra {

/// Receives a piece of text, valid during the call: level 0 for the name of a phase, level 1 for a note within it.
using display_callback = void (*)(void* user_pointer, unsigned level, const char* text);

/// Receives the progress of a run, from `progress_start` over `progress_span`, and returns true to stop the run.
/// Basic mode 2 and the subdomain path report from 0 to 1 instead. The last call of a run cannot stop it.
using interrupt_callback = bool (*)(void* user_pointer, double progress);

/// The release of the library, as "4.6.1.0".
VORN_API const char* version();

/// Holds settings and runs jobs under them.
class VORN_API mesher {
 public:
  using display_callback = skerra::display_callback;      ///< The type of `display_fn`.
  using interrupt_callback = skerra::interrupt_callback;  ///< The type of `interrupt_fn`.

  /// What goes into one job and what comes out of it.
  ///
  /// The arrays share storage when they are assigned (see `dense1D`); a copy of the whole record shares nothing.
  /// Unless it says otherwise, a member function that runs out of memory throws `std::bad_alloc`.
  struct VORN_API data_type {
    /// In and out: the coordinates, one column per node. 2 rows; a third is accepted, and lost in the result.
    /// A run appends its new nodes. Only basic mode 1 moves given ones.
    dense2D<double> pos;
    /// In: the hard edges, one pair of nodes per column: closed contours with the domain on their left, and any
    /// lines inside the domain. Basic mode 2 takes only their nodes.
    /// Out in basic modes 1 and 2 with `extract_boundary_flag`, and in mode 1 also if empty: the boundary of the mesh.
    dense2D<unsigned> connectB;
    /// In: hard nodes that lie on no hard edge.
    dense1D<unsigned> isolated_nodes;
    /// In: nodes that stay out of the mesh, and near which refinement (in basic mode 1, smoothing) puts no node.
    /// Each needs a column of `metrics`, or it is ignored.
    dense1D<unsigned> repulsive_points;
    /// In: counter-clockwise triangles (3 rows) over nodes of `pos`, across which the `metrics` of their corners are
    /// interpolated.
    dense2D<unsigned> background_mesh;
    /// In and out: one metric (m11, m12, m22) per column of `pos`. A column that is missing or not positive definite
    /// leaves the size at that node to the mesher; the nodes of `background_mesh` all need one. After a run in basic
    /// mode 0 or 1 every node of the mesh has one, which the next run takes as given.
    dense2D<double> metrics;
    /// Out, and in for basic mode 1: the elements, 4 rows, counter-clockwise. The quadrilaterals come first, then the
    /// triangles, whose fourth node is `UINT_MAX`. Basic mode 1 returns a clockwise mesh clockwise. Basic mode 2 gives
    /// 3 rows, which `check` refuses: clear this and `colors` before the next run.
    dense2D<unsigned> connectM;

    /// Out: the columns of `connectB` that lie outside the domain, or are missing from the mesh.
    dense1D<unsigned> outside_edges;
    /// Out: the hard nodes that lie outside the domain, or are missing from the mesh.
    dense1D<unsigned> outside_nodes;
    /// Out: the columns of `connectB` that could not be enforced, or that bound a degenerate element.
    dense1D<unsigned> faulty_edges;
    /// Out: the subdomain of each element, from 1. Optional input of basic mode 1; basic mode 2 leaves it as it is.
    dense1D<unsigned> colors;
    /// Out: the element across each side of each element (rows as in `connectM`), or `UINT_MAX`. Side i of a
    /// quadrilateral joins corners i and i + 1; that of a triangle lies opposite corner i.
    dense2D<unsigned> neighbors;
    /// Out: for each node one element that has it, or `UINT_MAX`. Empty in basic mode 2.
    dense1D<unsigned> ancestors;
    /// Out: the shape quality of each element in the metric, from 0 (degenerate) to 1 (ideal).
    dense1D<double> shape_qualities;
    /// Out: the shape qualities in 11 bins between 0 and 1.
    holvi::histogram histogram_QS;
    /// Out with `edge_histogram_flag`, in basic modes 0 and 1: the edges' lengths in the metric, ideally 1, in 20 bins.
    holvi::histogram histogram_QH;

    unsigned n_elements;       ///< Out: the elements of this run's result, which are the columns of `connectM`.
    unsigned n_quads;          ///< Out: how many of the elements are quadrilaterals.
    unsigned n_triangles;      ///< Out: how many of the elements are triangles.
    unsigned n_nodes;          ///< Out: the nodes that some element uses.
    unsigned n_total_nodes;    ///< Out: the columns of `pos`, used or not.
    unsigned n_hard_nodes_in;  ///< Out: the hard nodes given: isolated nodes and ends of hard edges, each once.
    unsigned n_hard_edges_in;  ///< Out: the hard edges given; one given in both directions counts twice.
    unsigned n_hard_nodes;     ///< Out: the hard nodes at the end of the run, `outside_nodes` included.
    unsigned n_hard_edges;     ///< Out: the hard edges at the end of the run, each once, `outside_edges` included.

    double area;                      ///< Out: the area of the mesh.
    double area_quads;                ///< Out: the area of the quadrilaterals.
    double area_triangles;            ///< Out: the area of the triangles.
    double qmin_in;                   ///< Out in basic mode 1: the worst shape quality of the mesh as it was given.
    double qmin;                      ///< Out: the worst shape quality of the result; 0 without one.
    vector_fixed<double, 2> box_min;  ///< Out: the lower corner of the box around the hard nodes; see `box_max`.
    /// Out: the upper corner of that box. Both may stay 0 for a mapped grid, and do in basic mode 1 and on the
    /// subdomain path.
    vector_fixed<double, 2> box_max;
    /// Out: the number of subdomains, which is the largest of `colors`.
    unsigned n_subdomains;
    /// Out: 1 if the outer contour runs counter-clockwise, -1 if clockwise, 0 if its edges disagree. Always 0 in basic
    /// modes 1 and 2 and on the subdomain path.
    int orientation;

    double mesh_time;   ///< Out: seconds spent meshing.
    double optim_time;  ///< Out: seconds spent regularising.
    double total_time;  ///< Out: seconds of the whole run.
    double speed;       ///< Out: elements per second; `DBL_MAX` when the run took no measurable time.

    int error_code;     ///< Out: 0, or the first `run_error`, after which there is no valid mesh.
    int warning_code;   ///< Out: 0, or a `run_warning`.
    char message[256];  ///< Out: the short upper-case name of the error, or else of the warning.
    char detail[256];   ///< Out: what more there is to say about `message`.

    /// An empty record.
    data_type();
    /// A record whose `pos` and `connectB` share the storage of the arguments.
    data_type(const dense2D<double>& nodes, const dense2D<unsigned>& boundary);
    /// A deep copy.
    data_type(const data_type& other);
    /// A deep copy. If it throws, this record is as it was.
    const data_type& operator=(const data_type& other);
    /// Sharers of the arrays keep their contents.
    ~data_type();

    /// Copies `other`, but shares the storage of its arrays.
    void shallow_copy(const data_type& other);

    /// Empties the record, except for `repulsive_points`. Sharers of its arrays keep their contents.
    void clear();
    /// Resets the outputs, except for those that can be inputs too: `pos`, `connectB`, `metrics`, `connectM`, `colors`.
    void clear_data_out();

    /// 0 if the arrays have the right shapes and fit together, else the first `data_check` that fails.
    /// An empty array always has the right shape.
    int check() const;
    /// Whether `check` passes.
    bool valid() const;
    /// Whether the last run ended with an error.
    bool error_raised() const;
    /// Whether the last run raised a warning.
    bool warning_raised() const;

    /// Makes the arguments share `pos` and `connectM`. The next run on this record may overwrite what they show.
    void extract(dense2D<double>& nodes, dense2D<unsigned>& elements) const;
    /// Makes the arguments share `pos`, the quadrilaterals of `connectM` (4 rows) and its triangles (3 rows, with a
    /// leading dimension of 4).
    void extract(dense2D<double>& nodes, dense2D<unsigned>& quads, dense2D<unsigned>& triangles) const;

    /// Writes the report, the inputs, `connectM` and `colors` to a text file, the same under any locale. Real numbers
    /// get `precision` digits after the point; from 16 on `load` restores them exactly.
    /// False if the file could not be opened or written in full.
    bool save(const char* file, unsigned precision) const;

    /// Clears the record as `clear` does and reads the arrays that a file in the format of `save` has.
    ///
    /// On success the result is not negative: the size of the last section if that is a vector, else 0. It is -2 if no
    /// `pos` could be read, -1 if the file cannot be opened or another section is broken, and `error_memory` if such a
    /// section does not fit into memory. The sections before a failing one stay loaded.
    int load(const char* file);

    /// Sends a report of the last run to `out`, piece by piece, with a null user pointer and level 0: counts, area,
    /// quality, times, the error or warning, and the histograms. Does nothing if `out` is null.
    void print_info(display_callback out) const;
  };

  /// The settings of a run. The defaults generate a mesh of quadrilaterals alone.
  struct VORN_API operating_mode_type {
    using display_callback = skerra::display_callback;      ///< The type of `display_fn`.
    using interrupt_callback = skerra::interrupt_callback;  ///< The type of `interrupt_fn`.

    /// 0 generates a mesh from the boundary, 1 regularises the mesh in `connectM`, 2 triangulates the given nodes.
    /// With any other value a run does nothing.
    unsigned basic_mode = 0;
    /// Hard nodes and edges that collide or lie outside the domain are errors. Otherwise they are dropped with a
    /// warning.
    bool strict_flag = true;
    /// Which regions inside a subdomain are holes. 0: those whose contour runs against the outer one; 1: none; any
    /// other value: all.
    unsigned subdomain_rule = 0;
    /// A generated mesh has no triangles, for which every contour and line needs an even number of edges. Otherwise
    /// quadrilaterals only dominate. In basic mode 1, given triangles may remain.
    bool all_quad_flag = true;
    /// The interior is filled with nodes, and a generated mesh is regularised. Otherwise only the split for
    /// `all_quad_flag` adds nodes.
    bool refine_flag = true;
    /// The sizes inside are interpolated over a triangulation of the boundary, and `uniform_metric` is ignored.
    bool boundary_background_flag = false;
    /// Basic modes 1 and 2 replace `connectB` by the boundary of the mesh.
    bool extract_boundary_flag = false;
    /// Regularisation may move nodes.
    bool smoothing_flag = true;
    /// Regularisation may insert nodes, if `refine_flag` is set too.
    bool node_insertion_flag = true;
    /// Regularisation may remove nodes.
    bool node_removal_flag = true;
    /// Regularisation may reconnect the nodes, and without `all_quad_flag` split poor quadrilaterals.
    bool topology_change_flag = true;
    /// `histogram_QH` is filled.
    bool edge_histogram_flag = false;
    /// A domain with a single four-sided boundary gets a mapped grid where that is possible. The boundary then sets
    /// the number of elements, whatever `uniform_metric` and `nodes_limit` say.
    bool structured_flag = true;
    /// Each subdomain is meshed alone, so that each may get a mapped grid; `neighbors` then ends at the interfaces.
    /// Needs basic mode 0, `refine_flag` and `structured_flag`, and no isolated nodes, background mesh or uniform
    /// metric. This "subdomain path" ignores `repulsive_points`.
    bool by_subdomain_flag = false;
    /// Refinement stops at this number of nodes; later phases can pass it by ten per cent or so. More hard nodes than
    /// this are an error, and with `all_quad_flag` more than about 0.6 times this can be. The subdomain path applies it
    /// to each subdomain.
    unsigned nodes_limit = UINT_MAX;
    /// The effort spent on regularisation, from 0 for none to 10.
    unsigned optim_level = 3;
    /// The metric wanted away from the boundary; all zero for none. For basic mode 0 only, and ignored by a mapped
    /// grid and if there is a `background_mesh`.
    symmetric_fixed<double, 2> uniform_metric{0, 0, 0};
    /// How fast the sizes may pass from those of the boundary to `uniform_metric`: 0 keeps the boundary's, larger
    /// values let the uniform metric take over sooner, and `DBL_MAX` switches it off.
    double uniform_metric_blend = 0.5;
    /// The weight of the elements' shape against their size, within [0, 1].
    double shape_weight = 0.6;
    /// The preference for quadrilaterals over triangles, within [0, 1].
    double quad_weight = 0.7;
    /// In basic mode 0, with `topology_change_flag` and without `all_quad_flag`, a quadrilateral of a lower shape
    /// quality ends as two triangles.
    double min_quad_quality = 0;
    /// The distance, in the metric, at which refinement places interior nodes. Positive.
    double refinement_spacing = 1.414;
    /// Receives the name of each phase as it begins; may be null.
    display_callback display_fn = nullptr;
    /// Receives the progress and can stop the run, which then ends with `warning_interruption`; may be null.
    interrupt_callback interrupt_fn = nullptr;
    /// The first argument of both callbacks.
    void* user_pointer = nullptr;
    /// The progress at the start of a run; see `interrupt_callback`.
    double progress_start = 0;
    /// How much the progress rises over a run.
    double progress_span = 1;

    /// Sets every field to its default, the callbacks too.
    void reset();
    /// 0 if the real-valued settings are within their ranges, else the first `mode_check` that fails.
    int check() const;
    /// Whether `check` passes.
    bool valid() const;
  };

  /// With the default settings.
  mesher();
  /// With a copy of `settings`.
  mesher(operating_mode_type settings);

  /// Does one job on the calling thread, from which it also calls the callbacks. It throws nothing: the outcome is in
  /// `data`, starting with `error_code`. The same data and settings always give the same mesh, and jobs whose records
  /// share no storage may run at the same time.
  void run(data_type& data) const;

  /// The settings of every run.
  operating_mode_type mode;
};

}  // namespace vorn::skerra
