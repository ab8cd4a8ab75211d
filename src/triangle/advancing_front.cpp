/*
 * Divides the triangles into finished and open ones and, once per pass, moves the border between
 * them. Insertions report their triangles first; the pass then takes these and the triangles at
 * the old front as suspects, gathers the front, judges the triangles along it and retires those
 * that are done. Retiring exposes new edges, so the front is gathered a second time before it is
 * sorted. The list of changed triangles is emptied by the pass and must be read before it.
 */
#include "triangle/advancing_front.h"

#include <algorithm>

#include "kernel/arrays/array_routines.h"

namespace vorn::skerra {

// Every triangle counts as changed at first, so the first pass looks at the whole mesh.
advancing_front::advancing_front(const mesh_core_t3& mesh, nodes_in_field& nodes, double spacing)
    : mesh_(mesh), nodes_(nodes), spacing_(spacing), changed_(identity_map(mesh.element_count())) {}

void advancing_front::note_changed(std::span<const unsigned> elements) {
  changed_.insert(changed_.end(), elements.begin(), elements.end());
}

std::vector<unsigned> advancing_front::changed_elements() const {
  std::vector<unsigned> elements = changed_;
  sort_unique(elements);
  std::erase_if(elements, [&](unsigned e) { return !mesh_.is_live(e); });
  return elements;
}

void advancing_front::prepare_pass() {
  processed_.resize(mesh_.element_count());
  // A dead triangle counts as finished, which makes its live neighbours part of the front. A live
  // one is opened again, even if its number belonged to a finished triangle before.
  for (const unsigned e : changed_) processed_[e] = !mesh_.is_live(e);
  std::swap(suspects_, changed_);
  changed_.clear();
  for (const edge_ref side : front_edges_) suspects_.push_back(side.element);
  collect_front_edges();

  suspects_.clear();
  for (const edge_ref side : front_edges_) suspects_.push_back(side.element);
  find_finished_elements();
  retire_finished_elements();

  collect_front_edges();
  sort_front_edges();
}

/// The good pairs go first, the best of them foremost. The rest leave their long edges behind, to be split at the end.
void advancing_front::retire_finished_elements() {
  std::sort(pairs_.begin(), pairs_.end());
  for (const auto& [negated_quality, side] : pairs_) {
    // A triangle may be in several pairs. Once a better pair has retired it, its other pairs are
    // void.
    if (processed_[side.element] || processed_[mesh_.across(side)]) continue;
    retire(side.element);
    retire(mesh_.across(side));
  }
  for (const unsigned e : touched_)
    if (!processed_[e]) collect_long_edges(e);
  for (const unsigned e : touched_)
    if (!processed_[e]) retire(e);
}

void advancing_front::collect_front_edges() {
  front_edges_.clear();
  seen_.advance(mesh_.element_count());
  bool found_hard = false;
  for (const unsigned e : suspects_) {
    if (processed_[e] || !seen_.mark(e)) continue;
    for (unsigned i = 0; i < 3; ++i) {
      const unsigned other = mesh_.neighbors[e][i];
      if (other == no_id) continue;
      // Such an edge is entered from both of its triangles if both are suspects. Once a search
      // finds none, the flag stays off for good.
      const bool hard = hard_front_ && !processed_[other] && mesh_.hard_entities.has_edge(mesh_.nodes_at({e, i}));
      if (hard || processed_[other]) front_edges_.push_back({e, i});
      found_hard |= hard;
    }
  }
  hard_front_ = found_hard;
}

/// Whether the triangles on both sides make a good quadrilateral without a long side. If so, notes the pair.
bool advancing_front::pairs_well(edge_ref side) {
  constexpr double good_quality = 0.35;
  const edge_ref other = mesh_.twin(side);
  const edge shared = mesh_.nodes_at(side);
  const mixed_element quad{mesh_.connect[side.element][side.local], shared.from,
                           mesh_.connect[other.element][other.local], shared.to};
  // The shared edge is a diagonal of this quadrilateral, so its own length is not tested below.
  const double quality = element_quality(mesh_.coords, mesh_.metrics, quad);
  if (!(quality > good_quality)) return false;
  for (const edge e : sides(quad))
    if (!mesh_.hard_entities.has_edge(e) && !(nodes_.length(e, spacing_) < spacing_)) return false;
  pairs_.emplace_back(-quality, side);
  return true;
}

void advancing_front::find_finished_elements() {
  pairs_.clear();
  touched_.clear();
  seen_.advance(mesh_.element_count());
  const auto touch = [&](unsigned e) {
    if (seen_.mark(e)) touched_.push_back(e);
  };
  for (const auto [e, front_side] : front_edges_) {
    for (unsigned i = 0; i < 3; ++i) {
      const unsigned other = mesh_.neighbors[e][i];
      // The pairing test must come first, because it also notes the pair; an unchanged neighbour
      // would otherwise never be paired.
      if (i != front_side && is_open(other) && (pairs_well({e, i}) || is_unchanged(other))) touch(other);
    }
    if (is_unchanged(e)) touch(e);
  }
}

void advancing_front::collect_long_edges(unsigned e) {
  for (unsigned i = 0; i < 3; ++i) {
    const edge ends = mesh_.nodes_at({e, i});
    if (!is_open(mesh_.neighbors[e][i]) || mesh_.hard_entities.has_edge(ends) || long_edges_.contains(ends.ascending()))
      continue;
    // An edge that cannot be measured has length 0 and is not noted.
    if (const double length = nodes_.length(ends); length > spacing_) long_edges_.insert(ends.ascending(), length);
  }
}

void advancing_front::retire(unsigned e) {
  processed_[e] = true;
  for (const unsigned other : mesh_.neighbors[e])
    if (is_open(other)) suspects_.push_back(other);
}

void advancing_front::sort_front_edges() {
  keyed_.clear();
  for (const edge_ref side : front_edges_) keyed_.emplace_back(mesh_.nodes_at(side).ascending().from, side);
  std::sort(keyed_.begin(), keyed_.end());
  for (std::size_t k = 0; k < keyed_.size(); ++k) front_edges_[k] = keyed_[k].second;
}

}  // namespace vorn::skerra
