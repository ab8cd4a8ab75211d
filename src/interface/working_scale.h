// Determinants and circle tests are of the fourth degree in the lengths, so the meshers need lengths far from both
// ends of the range of a double. A job with others is worked out in another unit: a power of two, which loses no digit.
#pragma once

#include "kernel/metric/metric.h"
#include "kernel/report/diagnostics.h"
#include "vorn/skerra/mesher.h"

namespace vorn::skerra {

class working_scale {
 public:
  /// The job has passed its checks, and outlives this object.
  working_scale(const mesher::data_type& given, unsigned basic_mode);

  /// Null unless the domain is too small or too large for its area to be a number.
  const diagnostic_text* fault() const { return fault_; }

  /// Also draws in those metrics that are absurdly far from the size of the domain, or absurdly stretched. The record
  /// is a shallow copy of the job, and gets fresh arrays where they change.
  void apply(mesher::operating_mode_type& mode, mesher::data_type& data) const;

  /// Turns the outputs back to the host's unit. Without a mesh, `pos` and `metrics` are the job's again.
  void undo(mesher::data_type& result) const;

 private:
  metric working_metric(metric m) const;

  const mesher::data_type& given_;
  const bool uses_metrics_;
  const diagnostic_text* fault_ = nullptr;
  int extent_ = 0;  // of the domain, as a power of two
  int unit_ = 0;    // likewise
};

}  // namespace vorn::skerra
