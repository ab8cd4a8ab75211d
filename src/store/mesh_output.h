// From a compact store to the outputs of a data record, or to another store.
#pragma once

#include "store/mesh_core.h"
#include "vorn/skerra/mesher.h"

namespace vorn::skerra {

/// Either kind keeps its order.
template <class Layout>
void sort_quads_first(mesh_core<Layout>& mesh);

/// Makes the metric lengths of the edges the only values of the histogram.
template <class Layout>
void edge_length_histogram(const mesh_core<Layout>& mesh, holvi::histogram& lengths);

/// Moves the mesh into fresh arrays of the record, one array at a time so that little is held twice, and writes the
/// figures that follow from it. `data.area` must be set. The store is of no use afterwards.
template <class Layout>
void write_mesh_outputs(mesh_core<Layout>& mesh, mesher::data_type& data);

/// Moves the nodes and triangles of a compact store into a mixed one, which keeps its hard entities.
void load_triangle_mesh(mesh_core_t3& from, mesh_core_q4& to);

/// Says in the record that the run gave no mesh. Nodes, metrics and the lists of faults stay.
void write_no_mesh(mesher::data_type& data);

}  // namespace vorn::skerra
