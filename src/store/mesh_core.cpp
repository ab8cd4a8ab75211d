/*
 * Keeps the parallel node and element arrays of the mesh in step while patches are exchanged,
 * elements deleted and ids closed up. Local edits go through `match_outlines`, which plans the
 * links without changing the mesh, and `link_new_elements`, which carries the plan out once the
 * new elements have ids; they share `rim_`, `link_pending_` and `new_ids_` as scratch space.
 * Deleting marks an entry and releases its id, and `compact` later closes the holes and renames
 * the ids held in other arrays.
 */
#include "store/mesh_core.h"

#include <cassert>
#include <cmath>

#include "kernel/arrays/array_routines.h"

namespace vorn::skerra {
namespace {

// Stores the entry of an id just taken. An id that is not reused must equal the current size, or
// the entry would land at another place than its id says.
template <class T>
void set_or_append(std::vector<T>& values, unsigned id, const T& value) {
  if (id < values.size())
    values[id] = value;
  else
    values.push_back(value);
}

}  // namespace

template <class Layout>
void mesh_core<Layout>::reserve(std::size_t nodes, std::size_t elements) {
  if (std::max(nodes, elements) >= no_id) throw std::bad_alloc();
  coords.reserve(nodes);
  metrics.reserve(nodes);
  ancestors.reserve(nodes);
  connect.reserve(elements);
  neighbors.reserve(elements);
  colors.reserve(elements);
  qualities.reserve(elements);
  element_stamps.reserve(elements);
}

template <class Layout>
unsigned mesh_core<Layout>::count_used_nodes() const {
  return node_count() - static_cast<unsigned>(std::ranges::count(ancestors, no_id));
}

template <class Layout>
void mesh_core<Layout>::assign_nodes(std::vector<point> positions, std::vector<metric> tensors) {
  coords = std::move(positions);
  metrics = std::move(tensors);
  metrics.resize(coords.size());
  node_ids_.assign(coords.size());
  // Sizes `ancestors` by `coords`, so the new positions have to be in place first.
  discard_elements();
}

template <class Layout>
unsigned mesh_core<Layout>::add_node(site where) {
  const unsigned node = node_ids_.take();
  set_or_append(coords, node, where.position);
  set_or_append(metrics, node, where.tensor);
  set_or_append(ancestors, node, no_id);
  return node;
}

template <class Layout>
void mesh_core<Layout>::free_node(unsigned node) noexcept {
  ancestors[node] = no_id;
  metrics[node] = {};
  node_ids_.release(node);
}

template <class Layout>
void mesh_core<Layout>::free_unused_nodes(unsigned first) {
  // A free node has no ancestor either, so the second test keeps its id from being released twice.
  for (unsigned node = first; node < node_count(); ++node)
    if (!is_used(node) && !node_ids_.is_free(node)) free_node(node);
}

template <class Layout>
unsigned mesh_core<Layout>::count_live_elements() const {
  return static_cast<unsigned>(std::ranges::count_if(colors, [](unsigned color) { return is_live_color(color); }));
}

template <class Layout>
bool mesh_core<Layout>::assign_elements(std::vector<element> elements, std::vector<unsigned> element_colors) {
  connect = std::move(elements);
  colors = std::move(element_colors);
  qualities.assign(connect.size(), 0);
  // Reads `connect` and `colors`, so both are stored first. The new elements stay in the store
  // even if the result is false.
  rebuild_ancestors();
  adopt_elements();
  return build_neighbors(connect, coords.size(), neighbors);
}

template <class Layout>
void mesh_core<Layout>::adopt_elements() {
  element_ids_.assign(connect.size());
  element_stamps.assign(connect.size(), generation);
}

template <class Layout>
unsigned mesh_core<Layout>::add_element(const element& nodes, unsigned color, double quality) {
  const unsigned e = element_ids_.take();
  set_or_append(connect, e, nodes);
  set_or_append(neighbors, e, filled_with<element>(no_id));
  set_or_append(colors, e, color);
  set_or_append(qualities, e, quality);
  set_or_append(element_stamps, e, generation);
  return e;
}

template <class Layout>
void mesh_core<Layout>::delete_element(unsigned e) {
  element_ids_.release(e);
  colors[e] = dead_color;
  element_stamps[e] = no_id;
}

template <class Layout>
void mesh_core<Layout>::delete_outside_elements() {
  for (unsigned e = 0; e < element_count(); ++e) {
    if (colors[e] != outside_color) continue;
    // The neighbours forget the element before it goes, which turns the shared edges into
    // boundary. `delete_element` leaves ancestors alone, hence the rebuild after the loop.
    for (const unsigned other : neighbors[e])
      if (other != no_id) std::ranges::replace(neighbors[other], e, no_id);
    delete_element(e);
  }
  rebuild_ancestors();
}

template <class Layout>
void mesh_core<Layout>::discard_elements() {
  release(connect, neighbors, colors, qualities, element_stamps);
  element_ids_ = {};
  ancestors.assign(coords.size(), no_id);
}

/// Plans the links of `fresh`, side by side. True if they use each edge of the old outline exactly once.
template <class Layout>
bool mesh_core<Layout>::match_outlines(std::span<const unsigned> old, std::span<const element> fresh) {
  rim_.clear();
  // An edge is on the rim if the element across it is not in the patch. Its twin is recorded now,
  // while the old links can still be followed; a boundary edge gets an empty reference.
  for (const unsigned e : old) {
    for (unsigned i = 0; i < corners(connect[e]); ++i)
      if (const unsigned other = neighbors[e][i]; !contains(old, other))
        rim_.push_back({nodes_at({e, i}), other == no_id ? edge_ref{} : twin({e, i})});
  }

  link_pending_.clear();
  // Each side must use up a rim edge of the same direction or run against a side of another new
  // element. If triangles 0 1 2 and 0 2 3 become 1 2 3 and 1 3 0, the sides 1-2, 2-3, 3-0 and 0-1
  // use up the rim, and 3-1 pairs with 1-3. A rim edge is removed on use, so a second claim does
  // not find it.
  for (const element& nodes : fresh) {
    for (const edge side : sides(nodes)) {
      if (const auto on_rim = std::ranges::find(rim_, side, &rim_edge::nodes); on_rim != rim_.end()) {
        link_pending_.push_back({.outer = on_rim->outer});
        *on_rim = rim_.back();
        rim_.pop_back();
        continue;
      }
      const auto sibling = std::ranges::find_if(fresh, [&](const element& other) {
        const unsigned at = slot_of(other, side.to);
        return at < Layout::rows && corner(other, at + 1) == side.from;
      });
      if (sibling == fresh.end()) return false;
      link_pending_.push_back({.sibling = static_cast<unsigned>(sibling - fresh.begin())});
    }
  }
  return rim_.empty();
}

template <class Layout>
void mesh_core<Layout>::link_new_elements() {
  // The plan has one entry per side in the order of `fresh`, and `new_ids_` keeps that order too,
  // so one iterator can run along. An `outer` without an element writes `no_id`, which marks the
  // boundary.
  auto link = link_pending_.begin();
  for (const unsigned e : new_ids_) {
    for (unsigned i = 0; i < corners(connect[e]); ++i, ++link) {
      neighbors[e][i] = link->sibling == no_id ? link->outer.element : new_ids_[link->sibling];
      if (link->outer.element != no_id) neighbors[link->outer.element][link->outer.local] = e;
      ancestors[connect[e][i]] = e;
    }
  }
  assert(std::ranges::all_of(new_ids_, [&](unsigned e) { return is_linked_properly(e); }));
}

template <class Layout>
std::span<const unsigned> mesh_core<Layout>::replace_elements(std::span<const unsigned> old,
                                                              std::span<const element> fresh,
                                                              std::span<const double> fresh_qualities) {
  if (!match_outlines(old, fresh)) return {};
  // The new elements are added before the old ones go, so that none takes over an id whose corners
  // are still to be read. `old` must not be the span an earlier edit returned, since that views
  // `new_ids_`, which is rewritten here.
  new_ids_.clear();
  for (std::size_t k = 0; k < fresh.size(); ++k)
    new_ids_.push_back(add_element(fresh[k], colors[old[0]], fresh_qualities[k]));
  // Every corner of the patch loses its ancestor, and linking gives one back to those that the new
  // elements hold. Linking therefore has to come after this loop.
  for (const unsigned e : old) {
    for (const unsigned node : nodes_of(connect[e])) ancestors[node] = no_id;
    delete_element(e);
  }
  link_new_elements();
  return new_ids_;
}

template <class Layout>
std::span<const unsigned> mesh_core<Layout>::merge_elements(std::span<const unsigned> old, const element& fresh,
                                                            double quality) {
  if (!match_outlines(old, {&fresh, 1})) return {};
  const unsigned kept = old[0];
  new_ids_.assign(1, kept);
  for (const unsigned e : old) {
    for (const unsigned node : nodes_of(connect[e])) ancestors[node] = no_id;
    if (e != kept) delete_element(e);
  }
  // Overwritten only now, as the loop above still read the old corners. The whole neighbour row is
  // reset because linking fills no more slots than the new element has corners.
  connect[kept] = fresh;
  neighbors[kept] = filled_with<element>(no_id);
  qualities[kept] = quality;
  element_stamps[kept] = generation;
  link_new_elements();
  return new_ids_;
}

template <class Layout>
void mesh_core<Layout>::reverse_orientation() {
  for (unsigned e = 0; e < element_count(); ++e) {
    reverse_element(connect[e]);
    // Reversing the corners moves the edges to other slots, so the neighbour row has to follow.
    reverse_neighbors(connect[e], neighbors[e]);
  }
}

template <class Layout>
std::vector<unsigned> mesh_core<Layout>::compact_elements() {
  std::vector<unsigned> map = element_ids_.compact();
  const unsigned count = element_ids_.size();
  if (count == element_count()) return map;
  compact_entries(connect, map, count);
  compact_entries(neighbors, map, count);
  compact_entries(colors, map, count);
  compact_entries(qualities, map, count);
  compact_entries(element_stamps, map, count);
  // Moving the rows leaves the element ids stored in them unchanged, so the two arrays that hold
  // such ids are renamed as well.
  apply_index_map(neighbors, map);
  apply_index_map(ancestors, map);
  return map;
}

template <class Layout>
void mesh_core<Layout>::compact() {
  // Elements go first, so that no stale row of a deleted element is left in `connect` when its
  // node ids are renamed.
  compact_elements();
  if (node_ids_.free_count() != 0) {
    const std::vector<unsigned> map = node_ids_.compact();
    compact_entries(coords, map, node_ids_.size());
    compact_entries(metrics, map, node_ids_.size());
    compact_entries(ancestors, map, node_ids_.size());
    apply_index_map(connect, map);
  }
  assert(holds_invariants());
}

template <class Layout>
edge_ref mesh_core<Layout>::find_edge(edge nodes) const {
  edge_ref found;
  visit_node_ball(connect, neighbors, nodes.from, ancestors[nodes.from], [&](unsigned e) {
    const element& around = connect[e];
    const unsigned at = slot_of(around, nodes.from);
    // A side that runs from `to` to `from` is only a fallback: the visit goes on, and a side in
    // the asked direction replaces it and ends the search. In triangle 4 7 9, edge 7-9 is found
    // outright, 7-4 as a fallback.
    if (corner_before(around, at) == nodes.to) found = {e, edge_arriving(around, at)};
    if (corner(around, at + 1) != nodes.to) return true;
    found = {e, edge_leaving(around, at)};
    return false;
  });
  return found;
}

template <class Layout>
bool mesh_core<Layout>::is_linked_properly(unsigned e) const {
  for (unsigned i = 0; i < corners(connect[e]); ++i) {
    // A node has one slot here, so if two corners are equal, one of them fails.
    if (slot_of(connect[e], connect[e][i]) != i) return false;
    const unsigned other = neighbors[e][i];
    if (other == no_id) continue;
    const edge side = nodes_at({e, i});
    // `twin` looks up `side.to` in the neighbour, so that element must exist, be alive and hold
    // the node before it is asked.
    if (other >= element_count() || colors[other] == dead_color || !holds(connect[other], side.to)) return false;
    if (const edge_ref back = twin({e, i}); across(back) != e || nodes_at(back) != side.reversed()) return false;
  }
  return true;
}

template <class Layout>
bool mesh_core<Layout>::is_conformal() const {
  for (unsigned e = 0; e < element_count(); ++e)
    if (colors[e] != dead_color && !is_linked_properly(e)) return false;
  return true;
}

template <class Layout>
bool mesh_core<Layout>::holds_invariants() const {
  if (node_ids_.size() != node_count() || element_ids_.size() != element_count()) return false;
  for (unsigned e = 0; e < element_count(); ++e) {
    if (element_ids_.is_free(e) != (colors[e] == dead_color)) return false;
    if (colors[e] != dead_color && !std::ranges::all_of(nodes_of(connect[e]), [&](unsigned n) { return is_used(n); }))
      return false;
  }
  for (unsigned node = 0; node < node_count(); ++node) {
    const unsigned e = ancestors[node];
    if (e != no_id && (node_ids_.is_free(node) || colors[e] == dead_color || !holds(connect[e], node))) return false;
  }
  return is_conformal();
}

template <class Layout>
double mesh_core<Layout>::least_length_term(std::span<const edge> edges) const {
  lanes shortest{1, 1}, longest{1, 1};
  // Edges are measured two at a time, and an odd last one is paired with itself: three edges give
  // the pairs 0-1 and 2-2. For lengths 0.8 and 2 the result is the lesser of 0.8 and 1/2.
  for (std::size_t k = 0; k < edges.size(); k += 2) {
    const edge a = edges[k], b = edges[std::min(k + 1, edges.size() - 1)];
    const lanes lengths = metric_vector_lengths(
        vector_pair::of(coords[a.to] - coords[a.from], coords[b.to] - coords[b.from]),
        metric_pair::of(metrics[a.from], metrics[b.from]), metric_pair::of(metrics[a.to], metrics[b.to]));
    shortest = min_of(shortest, lengths);
    longest = max_of(longest, lengths);
  }
  return std::min(min_of(shortest), 1 / max_of(longest));
}

template <class Layout>
double mesh_core<Layout>::update_qualities() {
  double least = 1;
  bool shapeless = false;  // an element without a shape at all, which a minimum would pass over
  for (const unsigned e : live_elements()) {
    qualities[e] = element_quality(connect[e]);
    if (std::isfinite(qualities[e]))
      least = std::min(least, qualities[e]);
    else
      shapeless = true;
  }
  return shapeless ? 0 : least;
}

template <class Layout>
double mesh_core<Layout>::min_quality() const {
  // `DBL_MAX` stands for no live element met so far. Unlike `update_qualities`, this reads the
  // stored values and does not cap the result at 1.
  double least = DBL_MAX;
  for (const unsigned e : live_elements()) least = std::min(least, qualities[e]);
  return least == DBL_MAX ? 0 : least;
}

template <class Layout>
double mesh_core<Layout>::area() const {
  double sum = 0;
  for (const unsigned e : live_elements()) sum += twice_area(coords, connect[e]);
  return sum / 2;
}

// The members defined above are compiled for these two layouts; another layout needs its own line,
// or calls to them would not link.
template class mesh_core<layout_t3>;
template class mesh_core<layout_q4>;

}  // namespace vorn::skerra
