// Runs of the mesher on a copy of a job, which fail the calling test unless the validator is content.
#pragma once

#include <gtest/gtest.h>

#include "support/domains.h"
#include "support/mesh_validator.h"

namespace vorn::skerra::support {

inline job unjudged_result_of(const job& given, const mesher::operating_mode_type& mode) {
  job result = given;
  mesher(mode).run(result);
  return result;
}

/// A valid mesh or an orderly refusal.
inline job result_of(const job& given, const mesher::operating_mode_type& mode = {}) {
  job result = unjudged_result_of(given, mode);
  EXPECT_EQ(outcome_fault(given, mode, result), "");
  return result;
}

/// A valid mesh, and nothing less.
inline job valid_mesh_of(const job& given, const mesher::operating_mode_type& mode = {}) {
  job result = unjudged_result_of(given, mode);
  EXPECT_EQ(mesh_fault(given, mode, result), "");
  return result;
}

/// The settings of either mesher with the optimiser's four flags off but this one, which may be null.
template <class Mode>
Mode with_only(bool Mode::*flag, Mode mode) {
  mode.smoothing_flag = mode.node_insertion_flag = mode.node_removal_flag = mode.topology_change_flag = false;
  if (flag != nullptr) mode.*flag = true;
  return mode;
}

}  // namespace vorn::skerra::support
