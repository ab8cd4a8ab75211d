// The metric field that a triangle mesh carries at its nodes: its value at any point, and lengths through it.
#pragma once

#include <optional>
#include <vector>

#include "kernel/geometry/segments.h"
#include "kernel/metric/length.h"
#include "kernel/search/point_locator.h"

namespace vorn::skerra {

/// A site with the triangle of the field's mesh in which it lies, if known: where the next walk from it starts.
struct field_site : site {
  unsigned element = no_id;
};

class metric_field_locator {
 public:
  /// How `trace_path` measures: by the two ends alone, or through every triangle on the way.
  enum class paths { straight_only, traced };

  /// Only live triangles carry the field. `fallback` may be null; it answers where this mesh does not.
  metric_field_locator(const point_locator& mesh, const std::vector<metric>& metrics,
                       const std::vector<unsigned>& colors, paths kind, metric_field_locator* fallback)
      : mesh_(mesh), metrics_(metrics), colors_(colors), kind_(kind), fallback_(fallback) {}

  bool straight_only() const { return kind_ == paths::straight_only; }

  /// The triangle that contains `x`, live or not, or `no_id`.
  unsigned locate(point x, unsigned hint = no_id) { return mesh_.locate(x, hint, walk_random_); }

  /// The field at `x`, from this mesh alone.
  std::optional<field_site> evaluate(point x, unsigned hint = no_id);

  /// The field at `x`, from this mesh or the fallback chain.
  std::optional<field_site> find_metric(point x, unsigned hint = no_id);

  /// The metric length from `a` to `b`. Once it is past `limit` it is not followed further. None if a part of the
  /// way has no metric.
  std::optional<double> trace_path(const field_site& a, const field_site& b, double limit = DBL_MAX) {
    if (straight_only() || (a.element == b.element && a.element != no_id)) return metric_edge_length(a, b);
    return trace_across_triangles(a, b, limit);
  }

  /// The same between two points of which nothing is known yet.
  std::optional<double> trace_segment(point a, point b);

  /// The generator of the walks along segments, whose draws are part of what makes a mesh.
  const mersenne_twister& walk_generator() const { return walk_random_; }

 private:
  /// The end of a path under way, and its length so far.
  struct path {
    field_site end;
    double length = 0;

    void append_path_point(const site& next) {
      length += metric_edge_length(end, next);
      static_cast<site&>(end) = next;
    }
  };

  /// A way through the triangles under way: where it started, where it is and how far along it has come.
  struct walk_state {
    point start, target, position;
    double reached = 0;        // the `progress` of the last crossing
    unsigned entered = no_id;  // the local edge of the current triangle that the way came in by

    point direction() const { return target - start; }
    double progress(point p) const { return dot(p - start, direction()); }
  };

  struct exit_point;

  bool is_live(unsigned e) const { return e != no_id && is_live_color(colors_[e]); }
  unsigned live_triangle_beside(point x, unsigned e);
  std::optional<double> trace_across_triangles(const field_site& a, const field_site& b, double limit);
  exit_point find_exit(unsigned e, const walk_state& walk);
  unsigned live_triangle_onward(unsigned e, const exit_point& exit, const walk_state& walk) const;
  bool walk_segment(path& walked, point target, double limit);
  std::optional<double> sample_segment(const site& a, const site& b, double limit);

  const point_locator& mesh_;
  const std::vector<metric>& metrics_;
  const std::vector<unsigned>& colors_;
  paths kind_;
  metric_field_locator* fallback_;
  mersenne_twister lookup_random_, walk_random_;
};

/// `estimate` with the field's metric in place of its own, if there is a field and it reaches there.
inline site with_field_metric(metric_field_locator* field, const site& estimate) {
  if (field == nullptr) return estimate;
  const auto found = field->find_metric(estimate.position);
  return found ? site{*found} : estimate;
}

}  // namespace vorn::skerra
