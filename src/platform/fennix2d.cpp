/*
 * Cuts a quadrilateral along its better diagonal, and carries metrics over to nodes by way of a
 * triangulation.
 */
#include "platform/fennix2d.h"

#include "kernel/field/background_field.h"
#include "kernel/geometry/shape_quality.h"

namespace vorn::fennix2d {

bool split_Q4_into_T3(std::span<const point> coords, std::span<const metric> metrics, const mixed_element& quad,
                      std::vector<triangle>& triangles) {
  using halves = std::array<triangle, 2>;
  const auto worse = [&](const halves& cut) {
    return std::min(skerra::element_quality(coords, metrics, cut[0]), skerra::element_quality(coords, metrics, cut[1]));
  };
  // All four nodes are used as indices, so a triangle must not be passed.
  const auto [a, b, c, d] = quad;
  const halves first{{{a, b, c}, {a, c, d}}}, second{{{a, b, d}, {b, c, d}}};
  // Halves of quality 0.5 and 0.5 beat 0.9 and 0.2. The first diagonal wins a tie.
  const halves& best = worse(second) > worse(first) ? second : first;
  if (!(worse(best) > skerra::negligible)) return false;
  triangles.insert(triangles.end(), best.begin(), best.end());
  return true;
}

void interpolate_metrics(std::span<const point> coords, const std::vector<triangle>& triangles,
                         std::span<const unsigned> nodes, std::span<metric> metrics) {
  skerra::background_field source(coords, metrics, skerra::background_field::triangulation::all_live(triangles),
                                  nullptr);
  // A node for which the field finds nothing keeps the metric it had.
  for (const unsigned node : nodes)
    if (const auto found = source.field().evaluate(coords[node])) metrics[node] = found->tensor;
}

}  // namespace vorn::fennix2d
