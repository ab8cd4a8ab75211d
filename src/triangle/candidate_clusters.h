// Neighbouring edges of the front propose nearly the same point; each such crowd becomes its centroid.
#pragma once

#include <optional>
#include <vector>

#include "kernel/field/metric_field_locator.h"
#include "kernel/search/kd_tree.h"

namespace vorn::skerra {

class candidate_clusters {
 public:
  explicit candidate_clusters(metric_field_locator& field) : field_(field) {}

  /// The tree of candidates is filled in an order drawn from `random`.
  void cluster_candidates(std::vector<field_site>& candidates, mersenne_twister& random);

 private:
  struct cluster {
    field_site centroid;
    double weight;  ///< the number of its members, less for each the farther it is from the centroid
  };

  void list_close_candidates(unsigned i);
  std::optional<cluster> cluster_merge_weight(unsigned i, std::size_t partners);

  metric_field_locator& field_;
  std::vector<field_site> proposals_;
  std::vector<bool> absorbed_;
  kd_tree tree_;
  std::vector<unsigned> ids_;
  std::vector<std::pair<double, unsigned>> close_;  // by metric distance
};

}  // namespace vorn::skerra
