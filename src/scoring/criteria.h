// The preferences that element quality does not express: few triangles, the right number of elements around each
// node, and few corners on hard nodes. Their product is 1 for the elements that are about to be replaced, and above 1
// for a candidate that is better in these respects.
#pragma once

#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include "store/mesh_core.h"

namespace vorn::skerra {

/// What two more elements of a kind cost, and what it costs to have all corners hard instead of none. 1 is neutral.
struct criteria_weights {
  double triangle_base = 1, quad_base = 1, hard_corner_base = 1;
};

struct element_counts {
  int triangles = 0, quads = 0;

  template <class Elements>
  static element_counts of(const Elements& elements) {
    const auto count = static_cast<int>(count_triangles(elements));
    return {count, static_cast<int>(elements.size()) - count};
  }
};

/// base^(difference / 2), where a difference counts up to two elements.
class count_criterion {
 public:
  static constexpr int limit = 2;

  explicit count_criterion(double base = 1);

  double value(int difference) const {
    const int place = std::clamp(difference, -limit, limit) + limit;
    return factors_[static_cast<std::size_t>(place)];
  }
  double best_score(int reference) const { return std::max(value(limit), value(-reference)); }

 private:
  std::array<double, 2 * limit + 1> factors_{};
};

/// The angle that a node has to share out, and the angle that its elements would like: a right angle for each
/// quadrilateral, 60 degrees for each triangle. A node in no element has neither.
struct node_angle_record {
  float angle_sum = 0, ideal_sum = 0;
};

template <class Layout>
class criteria {
 public:
  using element = typename Layout::element;
  using elements = std::span<const element>;

  explicit criteria(const mesh_core<Layout>& mesh, const criteria_weights& weights = {}) : mesh_(mesh) {
    set_weights(weights);
  }

  void set_weights(const criteria_weights& weights);

  /// Node angles count from now on. Every change of the elements must then be told to `update_ideal_angles`.
  void build_node_angle_records();

  /// To be called after the store has made the change.
  void update_ideal_angles(elements old, elements fresh);

  /// Whether the ideal sums equal a recount. For assertions.
  bool ideal_angles_are_true() const;

  /// Names the elements that are about to be replaced.
  void set_reference(elements old);

  double score(elements candidate);

  /// No candidate scores higher, or none with these counts.
  double best_score() const;
  double best_score_for_counts(element_counts counts) const { return count_score(counts) * best_besides_counts(); }

 private:
  /// A node of the change in hand, with its record as it would be.
  struct trial_record {
    unsigned node;
    node_angle_record sums;
  };

  node_angle_record record_of(unsigned node) const;
  void add_trial_ideal_angles(elements added, std::vector<trial_record>& trials) const;
  double count_score(element_counts counts) const;
  double hard_corner_fraction(elements candidate) const;
  double hard_corner_score(double fraction) const;
  double best_besides_counts() const;

  const mesh_core<Layout>& mesh_;
  count_criterion triangle_count_, quad_count_;
  double hard_corner_base_ = 1;
  std::vector<node_angle_record> records_;  // by node id; empty while node angles do not count

  element_counts reference_counts_;
  double reference_fraction_ = 0;
  double reference_regularity_ = 1;
  std::vector<trial_record> without_reference_;  // its nodes, with their ideal sums less what it gives them
  std::vector<trial_record> trials_;
};

using criteria_t3 = criteria<layout_t3>;
using criteria_q4 = criteria<layout_q4>;

/// Combination weighs no angles: it simply builds no records.
using criteria_combine = criteria_q4;

}  // namespace vorn::skerra
