/*
 * Checks the connectivity of a linked mesh and measures its edges. The two checks compare
 * independent results: elements counted at a node with those reached by walking round it, and
 * stored neighbour links with links built afresh. All three functions read the neighbour links, so
 * these must be set first.
 */
#include "store/given_mesh.h"

#include <utility>

#include "store/job_input.h"

namespace vorn::skerra {

template <class Layout>
bool has_sound_balls(const mesh_core<Layout>& mesh) {
  // Each open fan of elements at a node starts at one free edge.
  std::vector<unsigned> valences(mesh.node_count()), in_open_fans(mesh.node_count()), ball;
  for (unsigned e = 0; e < mesh.element_count(); ++e) {
    for (unsigned i = 0; i < corners(mesh.connect[e]); ++i) {
      const unsigned node = mesh.nodes_at({e, i}).from;
      ++valences[node];
      if (mesh.neighbors[e][i] != no_id) continue;
      mesh.collect_ball(node, e, ball);
      in_open_fans[node] += static_cast<unsigned>(ball.size());
    }
  }
  // A walk reaches one closed ring only, so a node where two rings of 4 elements touch has valence
  // 8 but a ball of 4, and fails. Open fans of 2 and 3 elements add up to the valence 5 and pass.
  for (unsigned node = 0; node < mesh.node_count(); ++node)
    if ((mesh.collect_ball(node, ball) ? ball.size() : in_open_fans[node]) != valences[node]) return false;
  return true;
}

template <class Layout>
bool repeats_an_edge(mesh_core<Layout>& mesh) {
  mesh.compact_elements();
  std::vector<typename Layout::element> links;
  // A failure to build the links counts as a repeat, just like links that differ from the stored
  // ones.
  return !build_neighbors(mesh.connect, mesh.node_count(), links) || links != mesh.neighbors;
}

template <class Layout>
std::vector<double> mean_edge_lengths(const mesh_core<Layout>& mesh) {
  edge_length_means means(mesh.coords);
  const std::vector<unsigned> all_live(mesh.element_count(), 1);
  for_each_edge(mesh.connect, mesh.neighbors, all_live, [&](edge e) { means.accumulate(e); });
  return std::move(means).average_by_counts();
}

template bool has_sound_balls(const mesh_core_t3&);
template bool has_sound_balls(const mesh_core_q4&);
template bool repeats_an_edge(mesh_core_t3&);
template bool repeats_an_edge(mesh_core_q4&);
template std::vector<double> mean_edge_lengths(const mesh_core_t3&);
template std::vector<double> mean_edge_lengths(const mesh_core_q4&);

}  // namespace vorn::skerra
