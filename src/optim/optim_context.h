// What the members of an optimiser work on.
#pragma once

#include "kernel/field/metric_field_locator.h"
#include "scoring/acceptance.h"
#include "scoring/criteria.h"
#include "scoring/fixed_masks.h"

namespace vorn::skerra {

template <class Layout>
struct optim_context {
  using element = typename Layout::element;

  mesh_core<Layout>& mesh;
  metric_field_locator* field = nullptr;  ///< the background's; without one, metrics come from the nodes
  criteria<Layout> scoring{mesh};
  fixed_masks fixed{};

  /// Makes the change in the store and in the criteria. False if the store refuses it.
  bool replace(std::span<const unsigned> ids, std::span<const element> old, std::span<const element> fresh,
               std::span<const double> qualities) {
    if (mesh.replace_elements(ids, fresh, qualities).empty()) return false;
    scoring.update_ideal_angles(old, fresh);
    return true;
  }

  /// Whether the links, the stored qualities and the ideal angle sums all agree with the elements. For assertions.
  bool holds_invariants() const {
    constexpr double rounding = 1e-6;  // a quality may have been measured from another corner, in a stretched metric
    if (!mesh.holds_invariants() || !scoring.ideal_angles_are_true()) return false;
    for (const unsigned e : mesh.live_elements())
      if (std::abs(mesh.qualities[e] - mesh.element_quality(mesh.connect[e])) > rounding) return false;
    return true;
  }
};

}  // namespace vorn::skerra
