// The mesh under construction: nodes with their metrics, elements with their neighbours, colours and qualities.
//
// A deleted node or element keeps its place, with stale contents, until `compact`; its id is handed out again.
// Between two edits, links are mutual, two neighbours run along their edge in opposite directions, and the ancestor
// of a node is an element that holds it, or `no_id` if none does.
#pragma once

#include <algorithm>
#include <span>
#include <vector>

#include "kernel/arrays/id_store.h"
#include "kernel/arrays/prefetch.h"
#include "kernel/geometry/shape_quality.h"
#include "kernel/metric/length.h"
#include "kernel/search/quadtree.h"
#include "kernel/topology/hard_entity_set.h"
#include "kernel/topology/mesh_topology.h"

namespace vorn::skerra {

/// The ids of the live elements, ascending.
class live_range {
 public:
  explicit live_range(const std::vector<unsigned>& colors) : colors_(colors) { skip(); }

  live_range begin() const { return *this; }
  std::default_sentinel_t end() const { return {}; }
  bool operator==(std::default_sentinel_t) const { return id_ >= colors_.size(); }
  unsigned operator*() const { return id_; }
  void operator++() {
    ++id_;
    skip();
  }

 private:
  void skip() {
    while (id_ < colors_.size() && !is_live_color(colors_[id_])) ++id_;
  }

  const std::vector<unsigned>& colors_;
  unsigned id_ = 0;
};

template <class Layout>
class mesh_core {
 public:
  using layout = Layout;
  using element = typename Layout::element;

  mesh_core() = default;
  mesh_core(const mesh_core&) = delete;
  mesh_core& operator=(const mesh_core&) = delete;

  hard_entity_set hard_entities;

  // By node id.
  std::vector<point> coords;
  std::vector<metric> metrics;
  std::vector<unsigned> ancestors;

  // By element id.
  std::vector<element> connect;
  std::vector<element> neighbors;
  std::vector<unsigned> colors;
  std::vector<double> qualities;
  std::vector<unsigned> element_stamps;  ///< `generation` at the last write; `no_id` once deleted

  unsigned generation = 0;

  /// The repulsive points.
  quadtree node_tree{coords};

  void reserve(std::size_t nodes, std::size_t elements);

  // Nodes.

  unsigned node_count() const { return static_cast<unsigned>(coords.size()); }
  unsigned count_used_nodes() const;
  bool is_used(unsigned node) const { return ancestors[node] != no_id; }
  bool is_hard_node(unsigned node) const { return hard_entities.has_node(node); }

  site site_of(unsigned node) const { return {coords[node], metrics[node]}; }
  void place(unsigned node, const site& where) {
    coords[node] = where.position;
    metrics[node] = where.tensor;
  }

  /// Replaces all nodes, and drops the elements. Missing metrics are zero.
  void assign_nodes(std::vector<point> positions, std::vector<metric> tensors = {});
  unsigned add_node(site where);
  void free_node(unsigned node) noexcept;

  /// Frees the nodes from `first` on that no element holds.
  void free_unused_nodes(unsigned first);

  // Elements.

  unsigned element_count() const { return static_cast<unsigned>(connect.size()); }
  unsigned count_live_elements() const;
  bool is_live(unsigned e) const { return e != no_id && is_live_color(colors[e]); }
  live_range live_elements() const { return live_range(colors); }

  /// Replaces all elements, links them and leaves their qualities 0. False if an edge has three elements or more.
  bool assign_elements(std::vector<element> elements, std::vector<unsigned> element_colors);

  /// Takes the arrays that were put into the store as they are: every id is in use.
  void adopt_elements();

  /// It is linked to nothing yet.
  unsigned add_element(const element& nodes, unsigned color, double quality);

  /// Links and ancestors that lead to it are left to the caller.
  void delete_element(unsigned e);

  void delete_outside_elements();
  void discard_elements();

  /// Puts `fresh` in the place of the patch `old`, with the colour of its first element, and returns the new ids
  /// (valid until the next edit). The nodes that were inside the patch lose their ancestors. Returns nothing, and
  /// changes nothing, unless the two have the same outline.
  std::span<const unsigned> replace_elements(std::span<const unsigned> old, std::span<const element> fresh,
                                             std::span<const double> fresh_qualities);

  /// The same for a single new element, which takes over the id `old[0]`.
  std::span<const unsigned> merge_elements(std::span<const unsigned> old, const element& fresh, double quality);

  void rebuild_ancestors() { ancestors = find_ancestors(connect, colors, coords.size()); }

  /// Turns every element clockwise, or back.
  void reverse_orientation();

  /// Closes the holes in the ids. Returns the map old -> new.
  std::vector<unsigned> compact_elements();

  /// Elements and nodes. Spatial indexes are not kept up.
  void compact();

  // Topology.

  edge nodes_at(edge_ref side) const { return get_local_edge(connect[side.element], side.local); }
  unsigned across(edge_ref side) const { return neighbors[side.element][side.local]; }

  /// The same edge as the neighbour, which must exist, sees it.
  edge_ref twin(edge_ref side) const {
    const unsigned other = across(side);
    return {other, edge_leaving(connect[other], slot_of(connect[other], nodes_at(side).to))};
  }

  /// The elements around a node, counter-clockwise. True if they close around it.
  bool collect_ball(unsigned node, unsigned start, std::vector<unsigned>& ball) const {
    return collect_node_ball(connect, neighbors, node, start, ball);
  }
  bool collect_ball(unsigned node, std::vector<unsigned>& ball) const {
    return collect_ball(node, ancestors[node], ball);
  }

  /// A side with these two nodes, in the given direction if there is one; its element is `no_id` if there is none.
  edge_ref find_edge(edge nodes) const;

  template <class Visit>
  void for_each_edge(Visit visit) const {
    skerra::for_each_edge(connect, neighbors, colors, visit);
  }

  /// Work that goes by rank jumps about the mesh and would mostly wait for memory. Given the element of the item so
  /// many places ahead (or `no_id`), this fetches its surroundings a ring at a time as the item draws near.
  template <class Upcoming>
  void look_ahead(Upcoming upcoming) const {
    constexpr unsigned fits_in_cache = 100000;
    if (element_count() < fits_in_cache) return;
    if (const unsigned e = upcoming(6); e != no_id) prefetch_element(e);
    if (const unsigned e = upcoming(4); e != no_id) prefetch_around(e);
    if (const unsigned e = upcoming(2); e != no_id)
      for (const unsigned other : neighbors[e])
        if (other != no_id) prefetch_around(other);
  }

  /// Whether the elements have distinct corners and links that are mutual and run in opposite directions.
  bool is_conformal() const;

  /// Whether all that the head of this file promises is true. For assertions.
  bool holds_invariants() const;

  // Measures.

  double metric_edge_length(edge e) const { return skerra::metric_edge_length(site_of(e.from), site_of(e.to)); }

  /// The least of 1 and the `length_term` of the edges.
  double least_length_term(std::span<const edge> edges) const;

  double element_quality(const element& nodes) const { return skerra::element_quality(coords, metrics, nodes); }

  /// The least of 1 and the qualities of elements that need not be in the store.
  double min_node_metric_quality(std::span<const element> elements) const {
    double least = 1;
    for (const element& nodes : elements) least = std::min(least, element_quality(nodes));
    return least;
  }

  /// The least of 1 and the stored qualities.
  double min_stored_quality(std::span<const unsigned> ids) const {
    double least = 1;
    for (const unsigned e : ids) least = std::min(least, qualities[e]);
    return least;
  }

  void store_qualities(std::span<const unsigned> ids) {
    for (const unsigned e : ids) qualities[e] = element_quality(connect[e]);
  }

  void scatter_qualities(std::span<const unsigned> ids, std::span<const double> values) {
    for (std::size_t i = 0; i < ids.size(); ++i) qualities[ids[i]] = values[i];
  }

  /// Measures every live element anew, and returns the least of 1 and their qualities; 0 if one has no finite quality.
  double update_qualities();

  /// The least stored quality of a live element; 0 if there is none.
  double min_quality() const;

  /// The signed area of the live elements.
  double area() const;

 private:
  /// What a side of a new element will be linked to: a side outside the patch, or another new element.
  struct pending_link {
    edge_ref outer{};
    unsigned sibling = no_id;
  };

  struct rim_edge {
    edge nodes;
    edge_ref outer;
  };

  void prefetch_element(unsigned e) const { prefetch(connect[e], neighbors[e], qualities[e]); }
  void prefetch_around(unsigned e) const {
    for (const unsigned node : nodes_of(connect[e])) prefetch(coords[node], metrics[node].m11, metrics[node].m22);
    for (const unsigned other : neighbors[e])
      if (other != no_id) prefetch_element(other);
  }

  bool match_outlines(std::span<const unsigned> old, std::span<const element> fresh);
  void link_new_elements();
  bool is_linked_properly(unsigned e) const;

  id_store node_ids_, element_ids_;
  std::vector<rim_edge> rim_;
  std::vector<pending_link> link_pending_;
  std::vector<unsigned> new_ids_;
};

using mesh_core_t3 = mesh_core<layout_t3>;
using mesh_core_q4 = mesh_core<layout_q4>;

/// A node that is freed again on every way out, unless it is kept.
template <class Layout>
class trial_node {
 public:
  trial_node(mesh_core<Layout>& mesh, const site& where) : mesh_(mesh), id_(mesh.add_node(where)) {}
  trial_node(const trial_node&) = delete;
  trial_node& operator=(const trial_node&) = delete;
  ~trial_node() {
    if (!kept_) mesh_.free_node(id_);
  }

  unsigned id() const { return id_; }
  void keep() { kept_ = true; }

 private:
  mesh_core<Layout>& mesh_;
  unsigned id_;
  bool kept_ = false;
};

/// Up to four nodes that go back to where they were on every way out, unless their move is kept.
template <class Layout>
class trial_move {
 public:
  explicit trial_move(mesh_core<Layout>& mesh) : mesh_(mesh) {}
  trial_move(const trial_move&) = delete;
  trial_move& operator=(const trial_move&) = delete;
  ~trial_move() {
    for (const auto& [node, home] : homes_) mesh_.place(node, home);
  }

  /// Remembers where the node is now.
  void enlist(unsigned node) { homes_.push_back({node, mesh_.site_of(node)}); }
  void keep() { homes_.clear(); }

 private:
  mesh_core<Layout>& mesh_;
  static_vector<std::pair<unsigned, site>, 4> homes_;
};

}  // namespace vorn::skerra
