#include "triangle/boundary_recovery.h"

#include <algorithm>
#include <cassert>
#include <optional>
#include <tuple>

#include "kernel/arrays/array_routines.h"
#include "kernel/geometry/segments.h"
#include "kernel/metric/interpolation.h"
#include "optim/edge_swaps.h"
#include "optim/node_remover.h"

namespace vorn::skerra {
namespace {

/// What a search along a missing edge does where a node lies on it.
enum class at_node { stop, go_on };

struct crossed_edge {
  edge nodes;
  unsigned touching;  // the node of either edge that lies on the other, if any
};

/// The end of the edge that lies at the parameter `t`, if any.
unsigned end_at(edge e, double t) { return is_near(t, 0) ? e.from : is_near(t, 1) ? e.to : no_id; }

/// Whether the segment has an end on either side of the line, however close to it.
bool straddles(const segment& s, const segment& line) {
  const auto is_left = [&](point p) { return cross(line.direction(), p - line.start) > 0; };
  return is_left(s.start) != is_left(s.end);
}

class boundary_recovery {
 public:
  boundary_recovery(delaunay_mgr& mesh, std::span<const edge> boundary) : mesh_(mesh), boundary_(boundary) {}

  void recover(std::span<const unsigned> isolated_nodes) {
    list_missing_edges();
    if (missing_.empty() && std::ranges::all_of(isolated_nodes, [&](unsigned node) { return mesh_.is_used(node); }))
      return;
    map_boundary_edges(isolated_nodes);
    insert_missing_nodes();
    list_missing_edges();  // an insertion does not spare the edges that were there
    for (bool progress = true; progress && !missing_.empty();) {
      const std::size_t before = missing_.size();
      const bool recovered_any = random_pass();
      const bool removed_any = local_pass();
      list_missing_edges();
      progress = removed_any || (recovered_any && missing_.size() < before);
    }
  }

  /// A node is in conflict if it touches an edge or is not in the mesh, not for being the end of a conflicting edge.
  void report() const {
    auto& conflicts = mesh_.conflicting_entities;
    conflicts.nodes = conflicting_nodes_;
    for (const unsigned node : mesh_.hard_entities.nodes())
      if (!mesh_.is_used(node)) conflicts.nodes.push_back(node);
    for (const edge e : conflicting_edges_) conflicts.edges.insert(e);
    for (const edge e : missing_) conflicts.edges.insert(e);
  }

 private:
  bool is_present(edge e) const { return e.from == e.to || mesh_.find_edge(e).element != no_id; }

  /// A smaller number is a higher priority.
  unsigned priority_of(edge e) const { return boundary_edge_index_.find(e)->value; }

  void list_missing_edges() {
    edge_set listed;
    missing_.clear();
    for (const edge e : boundary_)
      if (!is_present(e) && listed.insert(e).second) missing_.push_back(e);
  }

  void map_boundary_edges(std::span<const unsigned> isolated_nodes) {
    node_priority_.assign(mesh_.node_count(), no_id);
    unsigned rank = 0;
    for (const edge e : boundary_) {
      boundary_edge_index_.insert(e, rank);
      for (const unsigned node : nodes_of(e)) node_priority_[node] = std::min(node_priority_[node], rank);
      ++rank;
    }
    for (const unsigned node : isolated_nodes) {
      if (is_positive_definite(mesh_.metrics[node])) node_priority_[node] = std::min(node_priority_[node], rank);
      ++rank;
    }
  }

  bool remove_node(unsigned node) {
    if (!remover_.remove_node_with_ball(node)) return false;
    mesh_.locator.tree.remove(node);
    return true;
  }

  std::vector<unsigned> absent_nodes() const {
    std::vector<unsigned> nodes = identity_map(mesh_.node_count());
    std::erase_if(nodes, [&](unsigned node) { return node_priority_[node] == no_id || mesh_.is_used(node); });
    return nodes;
  }

  /// A node that coincided with a less important one takes its place.
  void insert_missing_nodes() {
    std::vector<unsigned> blockers;
    for (const unsigned node : absent_nodes()) {
      const unsigned near = mesh_.locator.tree.find_near(mesh_.coords[node], mesh_.ancestors);
      if (near != no_id && node_priority_[near] > node_priority_[node]) blockers.push_back(near);
    }
    bool removed_any = false;
    for (const unsigned node : blockers) removed_any |= remove_node(node);
    if (!removed_any) return;

    std::vector<unsigned> absent = absent_nodes();
    std::ranges::sort(absent, {}, [&](unsigned node) { return std::pair(node_priority_[node], node); });
    for (const unsigned node : absent)
      if (!mesh_.locate_and_insert(node).empty()) mesh_.locator.tree.insert(node);
  }

  std::optional<crossed_edge> edges_cross(edge wanted, edge other) const {
    const segment p{mesh_.coords[wanted.from], mesh_.coords[wanted.to]};
    const segment q{mesh_.coords[other.from], mesh_.coords[other.to]};
    const segment_crossing crossing = intersect_segments(p, q);
    if (!crossing.meet()) return std::nullopt;
    const bool adjacent = other.has(wanted.from) || other.has(wanted.to);

    if (crossing.collinear) {
      for (const auto& [ends, against, line] : {std::tuple(wanted, other, q), std::tuple(other, wanted, p)})
        for (const unsigned node : nodes_of(ends))
          if (!against.has(node) && is_within_segment(line.project(mesh_.coords[node]))) return {{other, node}};
    } else if (!adjacent) {
      const unsigned own_end = end_at(wanted, crossing.t), other_end = end_at(other, crossing.u);
      // A free edge that grazes an end of the wanted one is the long side of a sliver, and can be swapped like any.
      if (own_end != no_id && other_end == no_id && !mesh_.hard_entities.has_edge(other))
        return straddles(p, q) ? std::optional(crossed_edge{other, no_id}) : std::nullopt;
      if (own_end != no_id || other_end != no_id) return {{other, own_end != no_id ? own_end : other_end}};
    }
    return adjacent ? std::nullopt : std::optional(crossed_edge{other, no_id});
  }

  /// The mesh edges that the segment crosses, from its start on.
  std::vector<crossed_edge> crossing_edges(edge wanted, at_node rule) const {
    std::vector<crossed_edge> crossed;
    std::vector<unsigned> triangles;
    edge_set examined;
    mesh_.collect_ball(wanted.from, triangles);
    for (std::size_t next = 0; next < triangles.size(); ++next) {
      for (unsigned i = 0; i < 3; ++i) {
        const edge_ref side{triangles[next], i};
        if (!examined.insert(mesh_.nodes_at(side)).second) continue;
        const auto found = edges_cross(wanted, mesh_.nodes_at(side));
        if (!found || (rule == at_node::stop && found->touching != no_id)) continue;
        crossed.push_back(*found);
        if (mesh_.across(side) != no_id) triangles.push_back(mesh_.across(side));
      }
    }
    return crossed;
  }

  /// True if any of the missing edges is there after its turn.
  bool random_pass() {
    mersenne_twister rng;
    bool recovered_any = false;
    for (const edge wanted : missing_) {
      if (!is_present(wanted) && mesh_.is_used(wanted.from) && mesh_.is_used(wanted.to)) {
        std::vector<crossed_edge> crossed = crossing_edges(wanted, at_node::stop);
        if (may_swap_away(wanted, crossed)) swap_away(wanted, std::move(crossed), rng);
      }
      recovered_any |= is_present(wanted);
    }
    return recovered_any;
  }

  /// Notes the conflicts with hard edges, and tells whether `wanted` wins them all.
  bool may_swap_away(edge wanted, std::span<const crossed_edge> crossed) {
    bool wins = true, conflict = crossed.empty();
    for (const crossed_edge& other : crossed) {
      if (!mesh_.hard_entities.has_edge(other.nodes)) continue;
      conflicting_edges_.push_back(other.nodes);
      conflict = true;
      wins = wins && priority_of(wanted) < priority_of(other.nodes);
    }
    if (conflict) conflicting_edges_.push_back(wanted);
    return wins;
  }

  /// Swaps crossing edges in a random order. After each swap the crossings are listed afresh, and while their number
  /// falls the attempts start again; it may not grow.
  void swap_away(edge wanted, std::vector<crossed_edge> crossed, mersenne_twister& rng) {
    constexpr std::size_t attempts_per_crossing = 100;
    std::vector<unsigned> untried = identity_map(crossed.size());
    for (std::size_t attempts = 0; !untried.empty() && attempts < attempts_per_crossing * crossed.size();) {
      ++attempts;
      const auto drawn = untried.begin() + rng.uniform_int(static_cast<unsigned>(untried.size() - 1));
      const edge_ref side = mesh_.find_edge(crossed[*drawn].nodes);
      untried.erase(drawn);
      if (side.element == no_id || mesh_.across(side) == no_id || !swap_shared_edge_t3(mesh_, side)) continue;

      std::vector<crossed_edge> now = crossing_edges(wanted, at_node::stop);
      if (now.size() > crossed.size()) break;
      if (now.size() < crossed.size()) attempts = 0;
      crossed = std::move(now);
      untried = identity_map(crossed.size());
    }
  }

  /// Removes from each missing edge one less important node that lies on it. True if it removed any.
  bool local_pass() {
    conflicting_nodes_.clear();
    bool removed_any = false;
    for (const edge wanted : missing_) {
      if (is_present(wanted) || !mesh_.is_used(wanted.from) || !mesh_.is_used(wanted.to)) continue;
      unsigned victim = no_id;
      for (const crossed_edge& other : crossing_edges(wanted, at_node::go_on)) {
        if (other.touching == no_id) continue;
        if (boundary_edge_index_.contains(other.nodes)) conflicting_edges_.push_back(other.nodes);
        conflicting_edges_.push_back(wanted);
        conflicting_nodes_.push_back(other.touching);
        if (node_priority_[other.touching] > priority_of(wanted)) victim = other.touching;
      }
      if (victim != no_id) removed_any |= remove_node(victim);
    }
    return removed_any;
  }

  delaunay_mgr& mesh_;
  std::span<const edge> boundary_;
  optim_context<layout_t3> context_{mesh_};
  node_remover_recovery remover_{context_};

  std::vector<edge> missing_;
  edge_hash_table<unsigned> boundary_edge_index_;
  std::vector<unsigned> node_priority_;
  std::vector<unsigned> conflicting_nodes_;
  std::vector<edge> conflicting_edges_;  // a report is never withdrawn
};

}  // namespace

void recover_boundary(delaunay_mgr& mesh, std::span<const edge> boundary, std::span<const unsigned> isolated_nodes) {
  boundary_recovery recovery(mesh, boundary);
  recovery.recover(isolated_nodes);
  recovery.report();
  assert(mesh.holds_invariants());
}

}  // namespace vorn::skerra
