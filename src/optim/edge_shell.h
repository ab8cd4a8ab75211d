// The edges that an optimiser works on, diagonals among them, and the elements around each.
#pragma once

#include <array>
#include <utility>

#include "store/mesh_core.h"

namespace vorn::skerra {

/// Locals 4 and 5 of a quadrilateral are its diagonals.
constexpr bool is_diagonal(edge_ref side) { return side.local >= 4; }

template <class Element>
constexpr edge local_edge_or_diagonal(const Element& e, unsigned local) {
  return local < 4 ? get_local_edge(e, local) : edge{corner(e, local - 4), corner(e, local - 2)};
}

/// An edge with the two elements beside it, or a diagonal with its quadrilateral.
template <class Layout>
struct edge_shell {
  edge ends;
  static_vector<unsigned, 2> ids;
  static_vector<typename Layout::element, 2> elements;
  static_vector<unsigned, 6> outline;  ///< counter-clockwise; between two elements, from an end of the edge
};

/// A side must have a neighbour. A quadrilateral comes before a triangle.
template <class Layout>
edge_shell<Layout> shell_of(const mesh_core<Layout>& mesh, edge_ref side) {
  edge_shell<Layout> shell{local_edge_or_diagonal(mesh.connect[side.element], side.local), {}, {}, {}};
  const auto add = [&](unsigned e, unsigned first_corner, unsigned count) {
    shell.ids.push_back(e);
    shell.elements.push_back(mesh.connect[e]);
    for (unsigned k = 0; k < count; ++k) shell.outline.push_back(corner(mesh.connect[e], first_corner + k));
  };
  if (is_diagonal(side)) {
    add(side.element, 0, 4);
    return shell;
  }
  std::array pair{side, mesh.twin(side)};
  if (corners(mesh.connect[pair[0].element]) < corners(mesh.connect[pair[1].element])) std::swap(pair[0], pair[1]);
  for (const auto [e, local] : pair) add(e, edge_start(mesh.connect[e], local) + 1, corners(mesh.connect[e]) - 1);
  return shell;
}

}  // namespace vorn::skerra
