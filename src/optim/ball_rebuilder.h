// The elements that fill the ball of a node once that node has fallen onto a neighbour. A triangle mesh simply
// reconnects them; a mixed one looks for the best pattern.
#pragma once

#include <optional>
#include <vector>

#include "optim/optim_context.h"

namespace vorn::skerra {

/// A node with all that lies around it, counter-clockwise.
template <class Layout>
struct node_star {
  unsigned node = no_id;
  std::vector<unsigned> ball;
  std::vector<typename Layout::element> elements;  ///< those of the ball
  std::vector<unsigned> ring;                      ///< the nodes that it shares an edge with
  std::vector<unsigned> polygon;                   ///< the outline of the ball

  /// False unless the ball is closed.
  bool collect(const mesh_core<Layout>& mesh, unsigned centre, unsigned start) {
    node = centre;
    elements.clear();
    ring.clear();
    polygon.clear();
    if (!mesh.collect_ball(node, start, ball)) return false;
    for (const unsigned e : ball) {
      const auto& nodes = elements.emplace_back(mesh.connect[e]);
      const unsigned at = slot_of(nodes, node);
      ring.push_back(corner(nodes, at + 1));
      polygon.push_back(ring.back());
      if (is_quad(nodes)) polygon.push_back(corner(nodes, at + 2));
    }
    return true;
  }
};

template <class Layout>
struct rebuilt_ball {
  std::vector<typename Layout::element> elements;
  std::vector<double> qualities;
  double length = 1;  ///< the least length term of the new edges
  double value = 0;   ///< the blended score times the criteria
};

struct rebuild_rules {
  double quality_floor;
  double exponent;
  bool all_quad;
};

/// `evaluate_collapse` returns null if no filling keeps the rules, else one that is valid until the next call. The
/// criteria must have the ball as their reference.
template <class Layout>
class ball_rebuilder;

template <>
class ball_rebuilder<layout_t3> {
 public:
  explicit ball_rebuilder(optim_context<layout_t3>& context) : context_(context) {}

  const rebuilt_ball<layout_t3>* evaluate_collapse(const node_star<layout_t3>& star, unsigned target,
                                                   const rebuild_rules& rules);

 private:
  optim_context<layout_t3>& context_;
  rebuilt_ball<layout_t3> best_;
};

template <>
class ball_rebuilder<layout_q4> {
 public:
  explicit ball_rebuilder(optim_context<layout_q4>& context) : context_(context) {}

  const rebuilt_ball<layout_q4>* evaluate_collapse(const node_star<layout_q4>& star, unsigned target,
                                                   const rebuild_rules& rules);

 private:
  bool remesh_small_polygon(std::span<const unsigned> outline, const rebuild_rules& rules);
  bool remesh_ring(unsigned target, const rebuild_rules& rules);
  void score_ring_pattern(unsigned target, const rebuild_rules& rules);

  optim_context<layout_q4>& context_;
  std::vector<mixed_element> collapsed_;
  rebuilt_ball<layout_q4> candidate_, best_;
};

/// The element with node `a` fallen onto node `b`: a quadrilateral with that side becomes a triangle. None if nothing
/// is left of it.
std::optional<mixed_element> replace_node_q4(unsigned a, unsigned b, mixed_element nodes);

}  // namespace vorn::skerra
