/*
 * Builds a Delaunay triangulation by putting nodes one at a time into a box of two triangles. For
 * each node the locator names a seed triangle, a cavity grows from it, and a fan around the node
 * replaces the cavity; an empty result means that the node found no room. The box must exist
 * before the first insertion. Separate steps recolour the triangles at the box corners and rebuild
 * the locator from the mesh.
 */
#include "delaunay/delaunay_mgr.h"

#include <cassert>

#include "kernel/arrays/array_routines.h"

namespace vorn::skerra {

box delaunay_mgr::triangulate_hard_nodes(enclosure how, const message_handler& handler) {
  constexpr std::size_t hard_nodes_per_auxiliary = 100;
  constexpr double auxiliary_reach = 0.9;

  std::vector<unsigned> pending = hard_entities.nodes();
  if (pending.empty()) return {{}, {}};
  const box data_box = bounding_box_of_nodes(coords, pending);
  const double extent = data_box.larger_extent();
  // The negated test also catches an extent that is NaN, before any box is built on it.
  if (!(extent < DBL_MAX)) {
    handler.fail(diagnostic::coordinates_not_finite);
    return data_box;
  }
  // With a factor of 3 and data 10 wide, the half side is 20 and the box 40 wide. A single point
  // has extent 0, which counts as 1 so that the box keeps an area.
  const double half_side = (how.factor - 1) * (extent == 0 ? 1 : extent);
  bounds = box::around(data_box.centre(), {half_side, half_side});
  if (!(make_box() >= negligible)) {
    handler.fail(diagnostic::flat_enclosing_box);
    return data_box;
  }

  const message_handler insertions = handler.sub_handler(1, pending.size());
  if (how.auxiliary_nodes)
    add_random_nodes(data_box.centre(), auxiliary_reach * half_side, pending.size() / hard_nodes_per_auxiliary,
                     insertions);
  shuffle_for_insertion(pending);
  std::vector<unsigned> failures = insert_nodes(pending, insertions);
  if (!failures.empty() && !handler.interrupted()) {
    // A node may find room once others are in, so the failures are tried again for as long as they get fewer.
    do {
      // Failures of 5, 3 and 3 end the loop: each further round needs a smaller count, so it
      // cannot go on forever.
      pending = std::move(failures);
      failures = insert_nodes(pending, insertions);
    } while (failures.size() < pending.size());
  }
  conflicting_entities.nodes = std::move(failures);
  handler.pop_phases(1);
  assert(holds_invariants());
  return data_box;
}

/// Returns the quality of the worse of its two triangles.
double delaunay_mgr::make_box() {
  for (const point p : {bounds.min, {bounds.max.x, bounds.min.y}, bounds.max, {bounds.min.x, bounds.max.y}})
    box_nodes.push_back(add_node({p, {}}));
  const triangle lower_half{box_nodes[0], box_nodes[1], box_nodes[2]};
  const triangle upper_half{box_nodes[0], box_nodes[2], box_nodes[3]};
  const unsigned lower = add_element(lower_half, outside_color, element_quality(lower_half));
  const unsigned upper = add_element(upper_half, outside_color, element_quality(upper_half));
  // Side i lies opposite node i, so the shared diagonal is side 1 of the lower half and side 2 of
  // the upper.
  neighbors[lower][1] = upper;
  neighbors[upper][2] = lower;
  ancestors[box_nodes[0]] = ancestors[box_nodes[1]] = lower;
  ancestors[box_nodes[2]] = ancestors[box_nodes[3]] = upper;
  locator.rebuild(bounds, box_nodes);
  return std::min(qualities[lower], qualities[upper]);
}

/// They lie on the square of that radius, and the locator never hears of them.
void delaunay_mgr::add_random_nodes(point centre, double radius, std::size_t count, const message_handler& handler) {
  for (std::size_t k = 0; k < count; ++k) {
    const point drawn{rng_.uniform_signed(), rng_.uniform_signed()};  // never 0: the draws are odd multiples of a step
    // With radius 9, a draw of (0.5, -0.25) is scaled by 18 and lands (9, -4.5) from the centre.
    const unsigned node = add_node({centre + radius / std::max(std::abs(drawn.x), std::abs(drawn.y)) * drawn, {}});
    if (locate_and_insert(node).empty()) free_node(node);
    ++handler.own_progress().done;
  }
}

// A random order keeps sorted input from making large cavities again and again.
void delaunay_mgr::shuffle_for_insertion(std::span<unsigned> nodes) {
  constexpr std::size_t too_few_to_matter = 8;
  if (nodes.size() > too_few_to_matter) rng_.shuffle(nodes);
}

/// Returns those that failed.
std::vector<unsigned> delaunay_mgr::insert_nodes(std::span<const unsigned> nodes, const message_handler& handler) {
  std::vector<unsigned> failures;
  for (std::size_t k = 0; k < nodes.size() && !handler.interrupted_at(k); ++k) {
    if (locate_and_insert(nodes[k]).empty())
      failures.push_back(nodes[k]);
    else
      locator.tree.insert(nodes[k]);
    ++handler.own_progress().done;
  }
  return failures;
}

// A failed build leaves the triangles as they were, since only the fill rewrites them. The span
// views the cavity's own list, which the next build clears.
std::span<const unsigned> delaunay_mgr::locate_and_insert(unsigned node, unsigned hint) {
  const unsigned seed = locator.locate(coords[node], hint, walk_rng_);
  if (!cavity_.build_cavity(node, seed, cavity_rule())) return {};
  return cavity_.fill_cavity();
}

std::span<const unsigned> delaunay_mgr::insert_node_within(unsigned node, unsigned seed,
                                                           std::vector<triangle>& replaced) {
  replaced.clear();
  // Correcting the cavity can drop the seed itself, and that counts as failure here.
  if (!cavity_.build_cavity(node, seed, cavity_rule()) || !contains(cavity_.elements(), seed)) return {};
  // Copied before the fill, which reuses these elements for the new triangles.
  for (const unsigned e : cavity_.elements()) replaced.push_back(connect[e]);
  return cavity_.fill_cavity();
}

void delaunay_mgr::flag_box_elements() {
  // Old marks are cleared first, so only triangles that touch a box node now end up outside.
  std::ranges::replace(colors, outside_color, 1U);
  std::vector<unsigned> ball;
  for (const unsigned node : box_nodes) {
    collect_ball(node, ball);
    for (const unsigned e : ball) colors[e] = outside_color;
  }
}

void delaunay_mgr::reload_locator() {
  std::vector<unsigned> nodes = identity_map(node_count());
  std::erase_if(nodes,
                [&](unsigned node) { return !is_live(ancestors[node]) || !is_positive_definite(metrics[node]); });
  bounds = bounding_box_of_nodes(coords, nodes);
  locator.rebuild(bounds, nodes);
}

}  // namespace vorn::skerra
