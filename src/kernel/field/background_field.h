// A background mesh with its metric field. It keeps its own copy of the nodes that it uses, so it stays as it is while
// a mesh on the same nodes is moved, compacted or replaced.
#pragma once

#include <span>
#include <vector>

#include "kernel/field/metric_field_locator.h"

namespace vorn::skerra {

class background_field {
 public:
  /// The triangles, in the numbering of the nodes that are given with them, and the colour of each.
  struct triangulation {
    std::vector<triangle> connect;
    std::vector<unsigned> colors;

    static triangulation all_live(const std::vector<triangle>& triangles) {
      return {triangles, std::vector<unsigned>(triangles.size(), 1)};
    }
  };

  background_field(std::span<const point> coords, std::span<const metric> metrics, triangulation triangles,
                   metric_field_locator* fallback);
  background_field(const background_field&) = delete;
  background_field& operator=(const background_field&) = delete;

  metric_field_locator& field() { return field_; }

  void scale_metrics(double factor) {
    for (metric& m : metrics_) m = factor * m;
  }

 private:
  std::vector<point> coords_;
  std::vector<metric> metrics_;
  triangulation triangles_;
  std::vector<triangle> neighbors_;
  std::vector<unsigned> ancestors_;
  point_locator locator_{coords_, triangles_.connect, neighbors_, ancestors_};
  metric_field_locator field_;
};

}  // namespace vorn::skerra
