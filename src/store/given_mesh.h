// What basic mode 1 has to find out about a host's mesh, whose elements of colour 0 count like any others.
#pragma once

#include <vector>

#include "store/mesh_core.h"

namespace vorn::skerra {

/// Whether each node of a conformal mesh has either one closed ring of elements, or only open fans.
template <class Layout>
bool has_sound_balls(const mesh_core<Layout>& mesh);

/// Where a mesh overlaps itself, a change may join two nodes that are already joined elsewhere. Compacts the elements.
template <class Layout>
bool repeats_an_edge(mesh_core<Layout>& mesh);

/// By node id; 0 for a node in no element.
template <class Layout>
std::vector<double> mean_edge_lengths(const mesh_core<Layout>& mesh);

}  // namespace vorn::skerra
