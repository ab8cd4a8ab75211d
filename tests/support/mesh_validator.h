// The judge of every run. It works from the arrays of the records alone and shares no code with the library.
//
//   const job given = disc(40);
//   job result = given;  // a deep copy
//   mesher(mode).run(result);
//   EXPECT_EQ(mesh_fault(given, mode, result), "");
#pragma once

#include <string>

#include "vorn/skerra/mesher.h"

namespace vorn::skerra::support {

/// The first thing that keeps `out` from being a valid mesh of the job `in`, with outputs that all agree with it; empty
/// if there is none. An error code is a fault. `connectM` and `neighbors` may have 3 rows, for triangles alone.
///
/// Which regions are holes is taken on trust: a test that cares compares `out.area` with the area that it expects.
std::string mesh_fault(const mesher::data_type& in, const mesher::operating_mode_type& mode,
                       const mesher::data_type& out);

/// The same for a job that need not have a mesh: a run without one must have a reason, such as an error or an
/// interruption, and leave the inputs as they were given.
std::string outcome_fault(const mesher::data_type& in, const mesher::operating_mode_type& mode,
                          const mesher::data_type& out);

}  // namespace vorn::skerra::support
