/*
 * Works out what fills the ball of a node that collapses onto `target`, and scores it without
 * changing the mesh. Triangles are simply reconnected to the target. In a mixed mesh a small
 * outline goes to the pattern search, while a larger one becomes a fan around the target, tried as
 * it is and with one pair of triangles merged. Fans are measured by `score_fan`, and the winner
 * ends up in `best_`, which the next call overwrites.
 */
#include "optim/ball_rebuilder.h"

#include "scoring/patterns.h"

namespace vorn::skerra {
namespace {

/// Fills in the qualities. Returns the worst, or stops early at one below the floor.
template <class Layout>
double measure_qualities(const mesh_core<Layout>& mesh, rebuilt_ball<Layout>& ball, double floor) {
  ball.qualities.clear();
  double worst = 1;
  // After an early stop `qualities` is shorter than `elements`; `score_fan` then rejects the fan.
  // With a floor of 0.3, qualities of 0.5 and 0.2 end it at the second element.
  for (auto e = ball.elements.begin(); e != ball.elements.end() && worst >= floor; ++e)
    worst = std::min(worst, ball.qualities.emplace_back(mesh.element_quality(*e)));
  return worst;
}

/// Over the edges at `target` that two consecutive elements of the fan share.
template <class Layout>
double min_ring_edge_length(const mesh_core<Layout>& mesh, const rebuilt_ball<Layout>& fan, unsigned target) {
  double least = 1;
  // Starting from the last element closes the ring. Where collapsed elements have left a gap, the
  // two nodes differ and the side is not counted. Each element must hold `target`.
  const auto* previous = &fan.elements.back();
  for (const auto& nodes : fan.elements) {
    const unsigned next = corner(nodes, slot_of(nodes, target) + 1);
    if (next == corner_before(*previous, slot_of(*previous, target)))
      least = std::min(least, length_term(mesh.metric_edge_length({target, next})));
    previous = &nodes;
  }
  return least;
}

/// False if an element of the fan is below the floor.
template <class Layout>
bool score_fan(optim_context<Layout>& context, rebuilt_ball<Layout>& fan, unsigned target, const rebuild_rules& rules) {
  const double worst = measure_qualities(context.mesh, fan, rules.quality_floor);
  // An empty fan has a worst quality of 1 and would pass the floor, but `min_ring_edge_length`
  // needs a last element.
  if (fan.elements.empty() || !(worst >= rules.quality_floor)) return false;
  fan.length = rules.exponent < 1 ? min_ring_edge_length(context.mesh, fan, target) : 1;
  fan.value = soften_to_reference(worst, fan.length, rules.exponent) * context.scoring.score(fan.elements);
  return true;
}

}  // namespace

const rebuilt_ball<layout_t3>* ball_rebuilder<layout_t3>::evaluate_collapse(const node_star<layout_t3>& star,
                                                                            unsigned target,
                                                                            const rebuild_rules& rules) {
  best_.elements.clear();
  for (triangle nodes : star.elements) {
    // A triangle with both nodes shrinks to nothing. The others keep their orientation: with node
    // 9 falling onto 4, (9, 1, 2) becomes (4, 1, 2).
    if (holds(nodes, target)) continue;
    nodes[slot_of(nodes, star.node)] = target;
    best_.elements.push_back(nodes);
  }
  return score_fan(context_, best_, target, rules) ? &best_ : nullptr;
}

std::optional<mixed_element> replace_node_q4(unsigned a, unsigned b, mixed_element nodes) {
  const unsigned at = slot_of(nodes, a);
  if (!holds(nodes, b)) {
    nodes[at] = b;
    return nodes;
  }
  // Nothing is left of a triangle with both nodes, nor of a quadrilateral in which they are
  // opposite corners.
  if (!is_quad(nodes) || corner(nodes, at + 2) == b) return std::nullopt;
  // Starts behind whichever of the two nodes comes later, which keeps the orientation: for a = 7
  // and b = 3, both (7, 3, 5, 8) and (7, 5, 8, 3) become (3, 5, 8).
  const unsigned later = corner(nodes, at + 1) == b ? at + 1 : at;
  return make_triangle<mixed_element>(b, corner(nodes, later + 1), corner(nodes, later + 2));
}

const rebuilt_ball<layout_q4>* ball_rebuilder<layout_q4>::evaluate_collapse(const node_star<layout_q4>& star,
                                                                            unsigned target,
                                                                            const rebuild_rules& rules) {
  constexpr std::size_t largest_pattern = 6;
  // The pattern search fills the bare outline, so `target` plays no part here.
  if (star.polygon.size() <= largest_pattern) return remesh_small_polygon(star.polygon, rules) ? &best_ : nullptr;

  collapsed_.clear();
  for (const mixed_element& nodes : star.elements)
    if (const auto left = replace_node_q4(star.node, target, nodes)) collapsed_.push_back(*left);
  // A merge uses up two triangles, so an odd number can never come down to none.
  if (rules.all_quad && count_triangles(collapsed_) % 2 != 0) return nullptr;
  if (!remesh_ring(target, rules)) return nullptr;
  return rules.all_quad && count_triangles(best_.elements) != 0 ? nullptr : &best_;
}

bool ball_rebuilder<layout_q4>::remesh_small_polygon(std::span<const unsigned> outline, const rebuild_rules& rules) {
  pattern_search search{context_.mesh, context_.scoring, rules.quality_floor, rules.exponent};
  if (rules.all_quad) search.excluded = mask_patterns_with_triangles(outline.size());
  const auto chosen = best_quad_dominant_pattern(outline, search);
  if (!chosen) return false;
  best_.elements.assign(chosen->elements.begin(), chosen->elements.end());
  best_.qualities.assign(chosen->qualities.begin(), chosen->qualities.end());
  best_.length = chosen->length;
  best_.value = chosen->value;
  return true;
}

/// The best of the collapsed fan and of those in which one pair of its triangles is merged.
bool ball_rebuilder<layout_q4>::remesh_ring(unsigned target, const rebuild_rules& rules) {
  // Otherwise the result of an earlier call could beat the new candidates.
  best_.value = 0;
  candidate_.elements = collapsed_;
  score_ring_pattern(target, rules);
  for (std::size_t i = 0; i < collapsed_.size(); ++i) {
    const std::size_t j = (i + 1) % collapsed_.size();
    const mixed_element &first = collapsed_[i], &second = collapsed_[j];
    if (is_quad(first) || is_quad(second)) continue;
    const unsigned at = slot_of(first, target), shared = corner(first, at + 2);
    // Neighbours in the list need not touch, as elements between them may have vanished. Triangles
    // (4, 1, 2) and (4, 2, 3) around target 4 share node 2 and merge into (4, 1, 2, 3).
    if (corner(second, slot_of(second, target) + 1) != shared) continue;
    candidate_.elements = collapsed_;
    candidate_.elements[i] = {target, corner(first, at + 1), shared, corner(second, slot_of(second, target) + 2)};
    // Has to follow the write to `i`: for the last pair j is 0, and erasing it shifts all the
    // other elements down.
    candidate_.elements.erase(candidate_.elements.begin() + static_cast<std::ptrdiff_t>(j));
    score_ring_pattern(target, rules);
  }
  // Stricter than `score_fan`, which lets a quality equal to the floor pass. The value is tested
  // first because, when no candidate has won, the qualities are left over from before.
  return best_.value > 0 && std::ranges::min(best_.qualities) > rules.quality_floor;
}

void ball_rebuilder<layout_q4>::score_ring_pattern(unsigned target, const rebuild_rules& rules) {
  // A tie keeps the earlier pattern, and so the unmerged fan before any merged one. The swap
  // leaves old contents in `candidate_`, which is why `remesh_ring` refills it each time.
  if (score_fan(context_, candidate_, target, rules) && candidate_.value > best_.value) std::swap(best_, candidate_);
}

}  // namespace vorn::skerra
