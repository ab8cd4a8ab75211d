#include "optim/edge_splitter.h"

#include "kernel/metric/interpolation.h"

namespace vorn::skerra {
namespace {

using ring_nodes = static_vector<unsigned, 6>;

/// The elements around the new node, and what they are worth.
template <class Layout>
struct node_fan {
  static_vector<typename Layout::element, 6> elements;
  static_vector<double, 6> qualities;
  double value = 0;
};

/// A fan as the place in the ring at which it starts, and the number of ring edges under each of its elements.
struct fan_pattern {
  unsigned start;
  static_vector<unsigned, 6> widths;
};

// Each keeps three spokes. Two quadrilaterals in a ring of four would leave the new node with a straight angle.
constexpr fan_pattern paired_4[] = {{1, {2, 1, 1}}, {3, {2, 1, 1}}};
constexpr fan_pattern paired_5[] = {{0, {2, 2, 1}}, {1, {2, 2, 1}}, {2, {2, 2, 1}}, {3, {2, 2, 1}}, {4, {2, 2, 1}}};
constexpr fan_pattern paired_6[] = {{0, {2, 2, 2}}, {1, {2, 2, 2}}};

std::span<const fan_pattern> paired_patterns(std::size_t ring_size) {
  switch (ring_size) {
    case 4: return paired_4;
    case 5: return paired_5;
    default: return paired_6;
  }
}

/// Its value is 0 if an element falls short of the quality floor.
template <class Layout>
node_fan<Layout> score_split_pattern(optim_context<Layout>& context, unsigned centre, const ring_nodes& ring,
                                     const fan_pattern& pattern, const split_rules& rules) {
  const bool paired = pattern.widths.size() < ring.size();
  node_fan<Layout> fan;
  static_vector<edge, 6> spokes;
  double worst = 1;
  unsigned at = pattern.start;
  for (const unsigned width : pattern.widths) {
    auto nodes = make_triangle<typename Layout::element>(centre, ring.cyclic(at), ring.cyclic(at + 1));
    if (width == 2) nodes.back() = ring.cyclic(at + 2);
    const double quality = context.mesh.element_quality(nodes);
    if (!(paired ? quality >= rules.quality_floor : quality > rules.quality_floor)) return fan;
    worst = std::min(worst, quality);
    fan.elements.push_back(nodes);
    fan.qualities.push_back(quality);
    spokes.push_back({centre, nodes[1]});
    at += width;
  }
  fan.value = soften_to_reference(worst, context.mesh.least_length_term(spokes), rules.exponent) *
              context.scoring.score(fan.elements);
  return fan;
}

template <class Layout>
node_fan<Layout> remesh_node_ring(optim_context<Layout>& context, unsigned centre, const ring_nodes& ring,
                                  const split_rules& rules) {
  node_fan<Layout> best;
  const auto offer = [&](const fan_pattern& pattern) {
    if (const auto fan = score_split_pattern(context, centre, ring, pattern, rules); fan.value > best.value) best = fan;
  };
  if (!rules.quads_only) {
    fan_pattern triangles{0, {}};
    while (triangles.widths.size() < ring.size()) triangles.widths.push_back(1);
    offer(triangles);
  }
  if (Layout::rows == 4)
    for (const fan_pattern& pattern : paired_patterns(ring.size())) offer(pattern);
  return best;
}

}  // namespace

template <class Layout>
std::optional<split> edge_splitter<Layout>::split_edge(const edge_shell<Layout>& shell, const split_rules& rules) {
  if (rules.quads_only && shell.outline.size() != 6) return std::nullopt;
  mesh_core<Layout>& mesh = context_.mesh;
  const unsigned middle = rules.extra_positions, pieces = 2 * middle + 2;
  positions_.clear();
  discretize_edge(mesh.site_of(shell.ends.from), mesh.site_of(shell.ends.to), 0, {.least = pieces, .most = pieces},
                  positions_);

  ring_nodes ring = shell.outline;
  if (shell.ids.size() == 1) std::rotate(ring.begin(), std::ranges::find(ring, shell.ends.from), ring.end());

  // From the middle outwards, on either side by turns.
  for (unsigned k = 0; k < positions_.size(); ++k) {
    const site& position = positions_[k % 2 == 0 ? middle + k / 2 : middle - (k + 1) / 2];
    trial_node centre(mesh, with_field_metric(context_.field, position));
    const node_fan<Layout> fan = remesh_node_ring(context_, centre.id(), ring, rules);
    if (fan.value > rules.score_floor && context_.replace(shell.ids, shell.elements, fan.elements, fan.qualities)) {
      centre.keep();
      return split{centre.id(), fan.value};
    }
  }
  return std::nullopt;
}

template class edge_splitter<layout_t3>;
template class edge_splitter<layout_q4>;

}  // namespace vorn::skerra
