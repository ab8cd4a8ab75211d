// The border between the part of a triangulation that is finished and the part that still waits for its nodes.
//
// The front only changes where it was or where nodes were inserted, so a step never looks at the rest of the mesh.
#pragma once

#include <span>
#include <utility>
#include <vector>

#include "kernel/arrays/tag_array.h"
#include "kernel/field/metric_field_locator.h"
#include "store/mesh_core.h"

namespace vorn::skerra {

/// The nodes of a mesh as sites of a field, each of which is searched for only once.
class nodes_in_field {
 public:
  nodes_in_field(const mesh_core_t3& mesh, metric_field_locator& field) : mesh_(mesh), field_(field) {}

  metric_field_locator& field() const { return field_; }

  /// Without a background the triangles change all the time, and none is named.
  field_site operator[](unsigned node) {
    if (field_.straight_only()) return {mesh_.site_of(node)};
    if (node >= elements_.size() || elements_[node] == no_id) remember(node, field_.locate(mesh_.coords[node]));
    return {mesh_.site_of(node), elements_[node]};
  }

  void remember(unsigned node, unsigned element) {
    if (field_.straight_only()) return;
    elements_.resize(mesh_.node_count(), no_id);
    elements_[node] = element;
  }

  /// 0 if it cannot be measured.
  double length(edge e, double limit = DBL_MAX) {
    const field_site from = (*this)[e.from];
    return field_.trace_path(from, (*this)[e.to], limit).value_or(0);
  }

 private:
  const mesh_core_t3& mesh_;
  metric_field_locator& field_;
  std::vector<unsigned> elements_;
};

class advancing_front {
 public:
  /// It starts along the hard edges. An edge is long if its metric length exceeds `spacing`.
  advancing_front(const mesh_core_t3& mesh, nodes_in_field& nodes, double spacing);

  /// Tells of the triangles that an insertion has made.
  void note_changed(std::span<const unsigned> elements);

  /// The live ones of those since the last step, ascending.
  std::vector<unsigned> changed_elements() const;

  /// Passes over the triangles that pair into good quadrilaterals, and those that the last nodes left as they were.
  void prepare_pass();

  /// Each from the side that is unfinished, in the order of their smaller nodes.
  std::span<const edge_ref> front_edges() const { return front_edges_; }

  bool is_processed(unsigned e) const { return processed_[e]; }

  /// The long edges that the front has passed over, with their lengths. Some may be gone since.
  const edge_hash_table<double>& long_edges() const { return long_edges_; }

 private:
  bool is_open(unsigned e) const { return e != no_id && !processed_[e]; }
  bool is_unchanged(unsigned e) const { return mesh_.element_stamps[e] != mesh_.generation; }

  void collect_front_edges();
  bool pairs_well(edge_ref side);
  void find_finished_elements();
  void retire_finished_elements();
  void collect_long_edges(unsigned e);
  void retire(unsigned e);
  void sort_front_edges();

  const mesh_core_t3& mesh_;
  nodes_in_field& nodes_;
  double spacing_;

  std::vector<bool> processed_;
  std::vector<edge_ref> front_edges_;
  bool hard_front_ = true;  // hard edges between two unfinished triangles count as front, until there are none left
  edge_hash_table<double> long_edges_;

  std::vector<unsigned> changed_;
  std::vector<unsigned> suspects_;  // every triangle that may have an edge on the front, some several times
  std::vector<unsigned> touched_;
  std::vector<std::pair<double, edge_ref>> pairs_;  // by negated quality
  std::vector<std::pair<unsigned, edge_ref>> keyed_;
  tag_array seen_;
};

}  // namespace vorn::skerra
