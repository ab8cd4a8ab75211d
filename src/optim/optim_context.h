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
};

}  // namespace vorn::skerra
